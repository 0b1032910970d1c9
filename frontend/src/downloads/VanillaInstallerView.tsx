// The game installer of the manual-install page: pick a supported release, put it into
// the download queue and watch the game-file install through `nolt_install_status`.

import { useState } from 'react';
import type { VersionCatalog } from '../shell/records';
import type { QueueModel } from '../shell/viewProps';
import { formatMiB } from '../shared/formatters';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import { useInstallerActions } from './installerActions';
import { hasActiveQueueJob } from './queue';
import { useStatusPoll } from './usePoll';

/** `nolt_install_status`. */
export interface InstallStatus {
  state: string;
  version: string;
  message: string;
  filesTotal: number;
  filesDone: number;
  bytesTotal: number;
  bytesDone: number;
  downloaded: number;
  transferred: number;
  root: string;
}

export const installPollMs = 1000;

export interface VanillaInstallerViewProps {
  catalog: VersionCatalog | null;
  version: string;
  setVersion: (version: string) => void;
  queue: QueueModel;
}

/** The selected version first, then the catalog's supported releases, each once. */
export function installerVersionOptions(catalog: VersionCatalog | null, selected: string): string[] {
  const options = [selected];
  for (const entry of catalog?.versions ?? []) {
    if (entry.type === 'release' && isSupportedGameVersion(entry.id) && !options.includes(entry.id)) options.push(entry.id);
  }
  return options;
}

function stateLabel(state: string): string {
  switch (state) {
    case 'done':
      return translate('Pliki zweryfikowane');
    case 'error':
      return translate('Pobieranie przerwane');
    case 'cancelled':
      return translate('Anulowano');
    case 'preparing':
      return translate('Przygotowywanie');
    default:
      return translate('Pobieranie plików');
  }
}

/** The whole percent shown, or null for "…" (nothing to measure yet). */
export function installPercent(status: InstallStatus): number | null {
  if (status.state === 'done') return 100;
  if (status.bytesTotal > 0) return Math.min(100, Math.floor((status.bytesDone * 100) / status.bytesTotal));
  return null;
}

function messageClass(state: string): string {
  if (state === 'error') return 'warning';
  if (state === 'done') return 'metadata-success';
  return 'muted';
}

export function VanillaInstallerView({ catalog, version, setVersion, queue }: VanillaInstallerViewProps) {
  const [error, setError] = useState('');
  const { status, poll } = useStatusPoll(
    () => invokeCommand<InstallStatus>('nolt_install_status'),
    installPollMs,
    (failure) => setError(translate('Brak połączenia z instalatorem NOLT: ') + errorText(failure)),
  );

  const supported = isSupportedGameVersion(version);
  const queued = hasActiveQueueJob(queue.jobs, 'vanilla', version);
  const installingThis = status !== null && (status.state === 'preparing' || status.state === 'running') && status.version === version;

  const { submitting, submit, cancel: sendCancel } = useInstallerActions(queue, poll, setError);
  const add = () => submit('vanilla', version);
  const cancel = () => sendCancel('nolt_cancel_install');

  const percent = status ? installPercent(status) : null;
  let addLabel = translate('Dodaj do kolejki');
  if (submitting) addLabel = translate('Rozpoczynanie…');
  else if (queued) addLabel = translate('Już w kolejce');

  return (
    <section className="panel installer-panel">
      <div className="panel-head">
        <h2>{translate('Instalator Minecrafta')}</h2>
        <span className="tag">Vanilla · Windows x64</span>
      </div>
      <p className="section-description">
        {translate('Pobierz oryginalne pliki 1.20.x lub 1.21.x. Start wymaga Javy wskazanej w metadanych i zalogowanego konta.')}
      </p>

      <label className="catalog-summary">
        <span>{translate('Wersja Minecrafta')}</span>
        <select
          aria-label={translate('Wersja do pobrania')}
          value={version}
          disabled={submitting}
          onChange={(event) => setVersion(event.target.value)}
        >
          {installerVersionOptions(catalog, version).map((id) => (
            <option key={id} value={id}>
              {id}
            </option>
          ))}
        </select>
        <small>{translate('Pliki gry są współdzielone między profilami tej samej wersji.')}</small>
      </label>

      <div className="install-location">
        <small>{translate('KATALOG PLIKÓW GRY')}</small>
        <code>{status ? status.root : translate('Odczytywanie katalogu…')}</code>
      </div>

      {status && status.state !== 'idle' && (
        <div className="install-progress">
          <div className="panel-head">
            <div>
              <strong>{status.version}</strong>{' '}
              <small>{stateLabel(status.state)}</small>
            </div>
            <strong>{percent === null ? '…' : `${percent}%`}</strong>
          </div>
          <div
            className="meter"
            role="progressbar"
            aria-label={translate('Sprawdzone pliki gry')}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent ?? 0}
          >
            <i style={{ width: `${percent ?? 0}%` }} />
          </div>
          <dl className="install-metrics">
            <div>
              <dt>{translate('SPRAWDZONE PLIKI')}</dt>
              <dd>
                {status.filesDone} / {status.filesTotal === 0 ? '—' : status.filesTotal}
              </dd>
            </div>
            <div>
              <dt>{translate('ZWERYFIKOWANO')}</dt>
              <dd>
                {formatMiB(status.bytesDone)} / {formatMiB(status.bytesTotal)}
              </dd>
            </div>
            <div>
              <dt>{translate('POBRANO W TEJ SESJI')}</dt>
              <dd>{formatMiB(status.downloaded)}</dd>
            </div>
          </dl>
          {status.message !== '' && <p className={messageClass(status.state)}>{errorText(status.message)}</p>}
        </div>
      )}

      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}

      <div>
        {installingThis ? (
          <button type="button" className="danger" onClick={() => void cancel()}>
            {translate('Anuluj pobieranie')}
          </button>
        ) : (
          <button
            type="button"
            className="primary"
            disabled={!queue.loaded || queued || submitting || !supported}
            onClick={() => void add()}
          >
            {addLabel}
          </button>
        )}
      </div>

      <p className="muted">{translate('Poprawne pliki pozostają na dysku po anulowaniu. Przy wznowieniu są ponownie weryfikowane.')}</p>
    </section>
  );
}
