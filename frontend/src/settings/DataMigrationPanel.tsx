// The panel that moves the page's stored data between two installations.

import { useRef, useState, type ChangeEvent } from 'react';
import { translate } from '../shared/translate';
import { exportMigration, importMigration, pageMigrationEnvironment, type MigrationEnvironment } from './migrationFlow';

export interface DataMigrationPanelProps {
  /** The page's storage, dialogs, downloads and reload; tests pass their own. */
  environment?: MigrationEnvironment;
}

export function DataMigrationPanel({ environment = pageMigrationEnvironment }: DataMigrationPanelProps) {
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  // The flag itself guards a second choice made before the busy render has happened.
  const running = useRef(false);

  const startImport = async (file: File | undefined) => {
    if (!file || running.current) return;
    running.current = true;
    setBusy(true);
    setMessage('');
    try {
      const outcome = await importMigration(file, environment);
      if (outcome === 'failed') {
        setMessage(translate('Migracja nie powiodła się. Zachowaj plik źródłowy i kopię ustawień.'));
      }
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const onFileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Emptied at once, so choosing the same file again starts another import.
    input.value = '';
    void startImport(file);
  };

  return (
    <section className="panel settings-panel">
      <h2>{translate('Przenoszenie danych NOLT')}</h2>
      <p className="section-description">
        {translate(
          'Użyj eksportu w starej wersji i importu w nowej na tym samym komputerze. Pliki światów i modów pozostają na dysku. Eksport nie obejmuje sesji ani tokenów.',
        )}
      </p>
      <p className="muted">
        {translate(
          'Wersja deweloperska i zainstalowany launcher mogą mieć osobne ustawienia. Przy zwykłej aktualizacji instalatorem nie odinstalowuj aplikacji ani nie usuwaj jej danych.',
        )}
      </p>
      <div>
        <button type="button" className="ghost" disabled={busy} onClick={() => setMessage(exportMigration(environment))}>
          {translate('Eksportuj dane migracji')}
        </button>
        <label className="ghost" aria-disabled={busy}>
          {translate('Importuj dane migracji')}
          <input type="file" accept=".json,application/json" hidden disabled={busy} onChange={onFileChosen} />
        </label>
      </div>
      {message !== '' && (
        <p className="muted" role="status">
          {message}
        </p>
      )}
    </section>
  );
}
