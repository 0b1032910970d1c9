// The library's import card: a chosen JSON file offers its instance settings, and a
// chosen entry fills the new-instance form. It calls no command and writes nothing.

import { useRef, useState } from 'react';
import { Fold } from '../shared/Fold';
import { translate } from '../shared/translate';
import { readImportFile, type ImportCandidate } from './importCandidates';

export function InstanceImport({ onChoose }: { onChoose: (candidate: ImportCandidate) => void }) {
  return (
    <section className="panel compat-card">
      <Fold title={translate('Import ustawień instancji')}>
        <ImportChooser onChoose={onChoose} />
      </Fold>
    </section>
  );
}

function ImportChooser({ onChoose }: { onChoose: (candidate: ImportCandidate) => void }) {
  const [candidates, setCandidates] = useState<ImportCandidate[]>([]);
  const [error, setError] = useState('');
  const [reading, setReading] = useState(false);
  const request = useRef(0);

  const choose = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    const current = ++request.current;
    setReading(true);
    setCandidates([]);
    setError('');
    let result: ImportCandidate[] | string;
    try {
      result = await readImportFile(file);
    } catch {
      result = 'Nieprawidłowy plik JSON lub przekroczony limit 1 MiB.';
    }
    if (current !== request.current) return;
    if (typeof result === 'string') setError(translate(result));
    else setCandidates(result);
    setReading(false);
  };

  return (
    <>
      <p className="muted">
        {translate('Wybierz mmc-pack.json (Prism/MultiMC), eksport NOLT lub launcher_profiles.json (Vanilla). Importujemy tylko nazwę, wersję, modloader i RAM, bez światów, modów, ścieżek i kont.')}
      </p>
      <label>
        {translate('Plik profili JSON')}
        <input
          type="file"
          accept=".json,application/json"
          aria-label={translate('Plik profili JSON')}
          disabled={reading}
          onChange={(event) => void choose(event.currentTarget)}
        />
      </label>
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
      {candidates.length > 0 && (
        <ul className="compat-result">
          {candidates.map((candidate, index) => (
            <li key={index} className="compat-row">
              <b>{candidate.name}</b>
              <small>{`${candidate.version} · ${candidate.loader} · ${candidate.ram} GB`}</small>
              <button type="button" className="ghost small" onClick={() => onChoose(candidate)}>
                {translate('Użyj ustawień')}
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
