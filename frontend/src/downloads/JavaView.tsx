// The Java page: one managed Temurin runtime at a time, chosen by its major. The panel
// polls that runtime's status and puts install and check jobs into the download queue.

import { useState } from 'react';
import type { QueueModel } from '../shell/viewProps';
import { formatMiB } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import { hasActiveQueueJob } from './queue';
import { useInstallerActions } from './installerActions';
import { useStatusPoll } from './usePoll';

export type JavaMajor = '8' | '17' | '21';

export const javaMajors: readonly JavaMajor[] = ['8', '17', '21'];
export const javaPollMs = 1800;

/** `nolt_java_status`. */
export interface JavaStatus {
  state: string;
  message: string;
  root: string;
  version: string;
  installedPath: string;
  archiveSha256: string;
  bytesDone: number;
  bytesTotal: number;
  filesDone: number;
  filesTotal: number;
  testOutput: string;
  /** The system the runtimes are installed for, e.g. "Linux x64". */
  target: string;
}

export const javaBusyStates: readonly string[] = ['preparing', 'downloading', 'extracting', 'verifying', 'testing'];

const javaStateLabels: Readonly<Record<string, () => string>> = {
  idle: () => translate('Nie zainstalowano'),
  saved: () => translate('Zapisana instalacja'),
  preparing: () => translate('Przygotowanie'),
  downloading: () => translate('Pobieranie paczki'),
  extracting: () => translate('Rozpakowywanie'),
  verifying: () => translate('Weryfikacja plików'),
  testing: () => translate('Test Java'),
  ready: () => translate('Java gotowa'),
  error: () => translate('Błąd operacji'),
  cancelled: () => translate('Anulowano'),
};

/** The state's label, or the state word itself when it has none. */
export function javaStateLabel(state: string): string {
  return Object.hasOwn(javaStateLabels, state) ? javaStateLabels[state]() : state;
}

/** The major as the status command and the queue name it: Java 21 is the default, "". */
export function javaQueueVersion(major: JavaMajor): string {
  return major === '21' ? '' : major;
}

export function javaPercent(status: JavaStatus): number {
  let percent = 0;
  if (status.state === 'downloading' && status.bytesTotal > 0) percent = Math.floor((status.bytesDone / status.bytesTotal) * 100);
  else if ((status.state === 'extracting' || status.state === 'verifying') && status.filesTotal > 0) {
    percent = Math.floor((status.filesDone / status.filesTotal) * 100);
  } else if (status.state === 'ready') percent = 100;
  return Math.min(100, percent);
}

export interface JavaViewProps {
  queue: QueueModel;
}

export function JavaView({ queue }: JavaViewProps) {
  const [major, setMajor] = useState<JavaMajor>('21');
  return (
    <>
      <label className="java-select">
        <span>{translate('Wersja Java')}</span>
        <select value={major} onChange={(event) => setMajor(event.target.value as JavaMajor)}>
          {javaMajors.map((value) => (
            <option key={value} value={value}>
              {value}
            </option>
          ))}
        </select>
      </label>
      {/* A new major starts a new panel with its own status and poll. */}
      <JavaRuntimePanel key={major} major={major} queue={queue} />
    </>
  );
}

function messageClass(state: string): string {
  if (state === 'error') return 'warning';
  if (state === 'ready') return 'metadata-success';
  return 'muted';
}

export interface JavaRuntimePanelProps {
  major: JavaMajor;
  queue: QueueModel;
}

export function JavaRuntimePanel({ major, queue }: JavaRuntimePanelProps) {
  const [error, setError] = useState('');
  const version = javaQueueVersion(major);
  const { status, poll } = useStatusPoll(
    () => invokeCommand<JavaStatus>('nolt_java_status', { major: version }),
    javaPollMs,
    (failure) => setError(translate('Nie można odczytać instalatora Java: ') + errorText(failure)),
  );
  const actions = useInstallerActions(queue, poll, setError);
  const starting = actions.submitting;

  const busy = status !== null && javaBusyStates.includes(status.state);
  const queued = hasActiveQueueJob(queue.jobs, 'java', version) || hasActiveQueueJob(queue.jobs, 'java-check', version);
  const downloading = status?.state === 'downloading';
  const unpacking = status?.state === 'extracting' || status?.state === 'verifying';
  const percent = status ? javaPercent(status) : 0;
  const blocked = status === null || !queue.loaded || queued || starting;

  const submit = (download: boolean) => actions.submit(download ? 'java' : 'java-check', version);
  const cancel = () => actions.cancel('nolt_java_cancel');

  let installLabel = `${translate('Zainstaluj / aktualizuj Javę')} ${major}`;
  if (starting) installLabel = translate('Rozpoczynanie…');
  else if (queued) installLabel = translate('Już w kolejce');

  return (
    <section className="panel installer-panel">
      <div className="panel-head">
        <h2>Eclipse Temurin {major}</h2>
        <span className="tag">{status ? `OpenJDK · ${status.target}` : 'OpenJDK'}</span>
      </div>
      <p className="section-description">
        {translate('NOLT przechowuje oddzielne środowiska Java bez zmiany ustawień systemowych. Pakiety pochodzą z Eclipse Adoptium.')}
      </p>

      <dl className="java-summary">
        <div>
          <dt>{translate('WYMAGANA JAVA')}</dt>
          <dd>{major} (LTS)</dd>
        </div>
        <div>
          <dt>{translate('WERSJA ŚRODOWISKA')}</dt>
          <dd>{status?.version ? status.version : translate('Brak instalacji')}</dd>
        </div>
        <div>
          <dt>{translate('STAN ŚRODOWISKA')}</dt>
          <dd>{status ? javaStateLabel(status.state) : translate('Odczytywanie…')}</dd>
        </div>
      </dl>

      <div className="install-location">
        <small>{translate('KATALOG JAVA NOLT')}</small>
        <code>{status ? status.root : translate('Odczytywanie…')}</code>
        {status && status.installedPath !== '' && (
          <>
            <small>{translate('PLIK JAVA.EXE')}</small>
            <code>{status.installedPath}</code>
          </>
        )}
      </div>

      {status && status.state !== 'idle' && (
        <div className="install-progress">
          <strong>{javaStateLabel(status.state)}</strong>
          {(downloading || unpacking || status.state === 'ready') && (
            <>
              <span>{percent}%</span>
              <div
                className="meter"
                role="progressbar"
                aria-label={translate('Postęp Java')}
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={percent}
              >
                <i style={{ width: `${percent}%` }} />
              </div>
            </>
          )}
          <dl className="java-metrics">
            {status.bytesTotal > 0 && (
              <div>
                <dt>{translate('PAKIET')}</dt>
                <dd>
                  {formatMiB(status.bytesDone)} / {formatMiB(status.bytesTotal)}
                </dd>
              </div>
            )}
            {status.filesTotal > 0 && (
              <div>
                <dt>{translate('PLIKI')}</dt>
                <dd>
                  {status.filesDone} / {status.filesTotal}
                </dd>
              </div>
            )}
          </dl>
          {status.message !== '' && <p className={messageClass(status.state)}>{errorText(status.message)}</p>}
          {status.testOutput !== '' && (
            <>
              <small>{translate('WYNIK TESTU JAVA -VERSION')}</small>
              <pre className="java-output">{status.testOutput}</pre>
            </>
          )}
        </div>
      )}

      {status && status.archiveSha256 !== '' && (
        <div className="install-location">
          <small>{translate('SUMA SHA-256 PACZKI — Z METADANYCH TEMURIN')}</small>
          <code>{status.archiveSha256}</code>
        </div>
      )}

      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}

      <div className="queue-heading-actions">
        {busy ? (
          <button type="button" className="danger" onClick={() => void cancel()}>
            {translate('Anuluj')}
          </button>
        ) : (
          <>
            <button
              type="button"
              className="ghost"
              disabled={blocked || status?.installedPath === ''}
              onClick={() => void submit(false)}
            >
              {translate('Sprawdź Javę')}
            </button>
            <button type="button" className="primary" disabled={blocked} onClick={() => void submit(true)}>
              {installLabel}
            </button>
          </>
        )}
      </div>

      <p className="muted">
        {translate(
          'Przy pierwszej instalacji pobierany jest pakiet Java, a przed rozpakowaniem sprawdzana jest suma SHA-256. Po instalacji NOLT sprawdza lokalne pliki i uruchamia wyłącznie test java -version. Starsze kopie środowiska nie są automatycznie usuwane.',
        )}
      </p>
    </section>
  );
}
