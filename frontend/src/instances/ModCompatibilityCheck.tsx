// The mod compatibility card of an instance's mod library: on request it reads the
// metadata of the instance's enabled JARs through the core and lists what the page's
// analysis makes of them. It changes nothing and blocks nothing.

import { useRef, useState } from 'react';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import { analyseModReport, hintLabels, type ModMetadataReport } from './modCompatibility';

export interface ModCompatibilityProfile {
  id: string;
  loader: string;
  version: string;
}

export interface ModCompatibilityCheckProps {
  profile: ModCompatibilityProfile;
  /** Opens the library's online search for "Fabric API". */
  findFabricApi: () => void;
  invoke?: typeof invokeCommand;
}

export function ModCompatibilityCheck({ profile, findFabricApi, invoke = invokeCommand }: ModCompatibilityCheckProps) {
  const [report, setReport] = useState<ModMetadataReport | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  const check = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    setReport(null);
    try {
      setReport(await invoke<ModMetadataReport>('nolt_inspect_mod_metadata', { id: profile.id }));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const hints = report ? analyseModReport(report, profile.loader, profile.version) : [];
  const fabricApiMissing = profile.loader === 'Fabric' && hints.some((hint) => hint.kind === 'missing' && hint.detail === 'fabric-api');

  return (
    <div className="compat-card">
      <div className="panel-head">
        <h3>{translate('Zgodność modów')}</h3>
        <button type="button" className="ghost small" disabled={busy} onClick={() => void check()}>
          {busy ? translate('Sprawdzanie…') : translate('Sprawdź mody')}
        </button>
      </div>
      <p className="muted">
        {translate(
          'Lokalna analiza metadanych JAR, bez uruchamiania. Zależności Fabric i jawne konflikty; Forge, NeoForge i Quilt: rozpoznawanie formatu, nie pełne rozwiązywanie zależności.',
        )}
      </p>
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
      {report && (
        <>
          <p className="compat-counts">
            {translate('Sprawdzone pliki')}: {report.mods.length} · {translate('Pominięte')}: {report.skipped}{' '}
            <b>
              {translate('Wskazówki')}: {hints.length}
            </b>
          </p>
          <details>
            <summary>{translate('Metadane modów')}</summary>
            {report.mods.map((mod, index) => (
              <div className="compat-mod" key={`${mod.file}-${index}`}>
                <b>{mod.name ?? mod.id ?? mod.file}</b>
                <small>
                  {mod.version ?? '—'} · {mod.loaders.length > 0 ? mod.loaders.join(' / ') : '—'} · {mod.file}
                </small>
              </div>
            ))}
          </details>
          {fabricApiMissing && (
            <div className="compat-fabric-api">
              <span>{translate('Brakuje Fabric API. Sprawdź zgodne wydanie w katalogu i potwierdź instalację.')}</span>
              <button type="button" className="ghost small" onClick={findFabricApi}>
                {translate('Znajdź Fabric API')}
              </button>
            </div>
          )}
          {hints.length === 0 ? (
            <p className="muted">{translate('Nie znaleziono oczywistych problemów w sprawdzonych metadanych.')}</p>
          ) : (
            <ul className="compat-result">
              {hints.map((hint, index) => (
                <li key={index}>
                  <div>
                    <b>{hint.file}</b>
                    <small>
                      {translate(hintLabels[hint.kind])}
                      {hint.detail !== '' && ` · ${hint.detail}`}
                    </small>
                  </div>
                  <span className="tag">!</span>
                </li>
              ))}
            </ul>
          )}
          <p className="muted">
            {translate(
              'Wynik nie gwarantuje zgodności. Analiza obejmuje zadeklarowane wewnętrzne JAR Fabric do ustalonych limitów i proste zakresy numeryczne. Złożone zakresy oraz pominięte archiwa mogą zmienić ocenę. Żadne pliki nie zostały zmienione.',
            )}
          </p>
        </>
      )}
    </div>
  );
}
