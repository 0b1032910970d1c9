// The crash-log analysis of the tools page: the user picks a local log, the page
// lists the categories of likely causes it shows. Nothing is sent or stored.

import { useState, type ChangeEvent } from 'react';
import { translate } from '../shared/translate';
import { crashCategories, crashHint, crashLogLimitBytes, type CrashCategory } from './crashLog';

const refusal = 'Nie można odczytać logu lub przekroczono limit 2 MiB.';

export function CrashLogAnalysis() {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<CrashCategory[] | null>(null);
  const [error, setError] = useState('');

  const onFileChosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Cleared, so that the same file can be picked again.
    input.value = '';
    if (!file) return;
    setBusy(true);
    setResult(null);
    setError('');
    try {
      if (file.size > crashLogLimitBytes) throw new Error('too large');
      setResult(crashCategories(await file.text()));
    } catch {
      setError(translate(refusal));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="panel settings-panel crash-log-analysis">
      <h2>{translate('Analiza awarii Minecrafta')}</h2>
      <p className="muted">
        {translate(
          'Wybierz lokalny latest.log lub raport awarii. Analiza jest lokalna i zwraca wyłącznie kategorie, bez treści logu. Nic nie wysyłamy.',
        )}
      </p>
      <input type="file" accept=".txt,.log" aria-label={translate('Plik logu')} disabled={busy} onChange={onFileChosen} />
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
      {result !== null && (
        <div role="status">
          <p>{translate('Wskazówki nie są pewną diagnozą. Zacznij od sprawdzenia gotowości instancji.')}</p>
          {result.length === 0 ? (
            <p>{translate('Nie rozpoznano typowej przyczyny. To nie oznacza braku błędu.')}</p>
          ) : (
            <ul>
              {result.map((key) => (
                <li key={key}>{translate(crashHint(key))}</li>
              ))}
            </ul>
          )}
        </div>
      )}
    </section>
  );
}
