// The Fabric panel of the manual-install page, for the game version chosen there. It
// reads the Fabric status and inspections and puts Fabric jobs into the download queue;
// the queue's worker installs the loader.

import { useCallback, useEffect, useRef, useState } from 'react';
import type { QueueModel } from '../shell/viewProps';
import { formatMiBFine } from '../shared/formatters';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import { hasActiveQueueJob } from './queue';
import { useStatusPoll } from './usePoll';
import { useInstallerActions } from './installerActions';

/** `nolt_fabric_status`. */
export interface LoaderStatus {
  state: string;
  game: string;
  loader: string;
  message: string;
  filesTotal: number;
  filesDone: number;
  downloaded: number;
  transferred?: number;
}

/** `nolt_fabric_inspect` and `nolt_quilt_inspect`. */
export interface LoaderInspection {
  game?: string;
  loader: string;
  expected: number;
  verified: number;
  ready: boolean;
  message: string;
}

export const fabricPollMs = 1000;

export function isLoaderBusy(status: LoaderStatus | null): boolean {
  return status !== null && (status.state === 'preparing' || status.state === 'running');
}

function progressTitle(state: string): string {
  if (state === 'done') return translate('Pliki zweryfikowane');
  if (state === 'error') return translate('Błąd instalacji');
  if (state === 'cancelled') return translate('Anulowano');
  return translate('Przygotowywanie bibliotek');
}

/** The percent text of the progress block: rounded, and "…" while nothing is counted. */
export function fabricPercentText(status: LoaderStatus): string {
  if (status.state === 'done') return '100%';
  if (status.filesTotal !== 0) return `${Math.min(100, Math.round((status.filesDone / status.filesTotal) * 100))}%`;
  return '…';
}

/** The inspection line: its message, and the loader with its verified libraries when one is named. */
export function inspectionLine(inspection: LoaderInspection): string {
  const text = errorText(inspection.message);
  if (!inspection.loader) return text;
  return `${text} ${inspection.loader} · ${inspection.verified}/${inspection.expected} ${translate('bibliotek')}`;
}

export interface FabricInstallerPanelProps {
  game: string;
  queue: QueueModel;
}

export function FabricInstallerPanel({ game, queue }: FabricInstallerPanelProps) {
  const [error, setError] = useState('');
  const [inspection, setInspection] = useState<LoaderInspection | null>(null);
  const [inspecting, setInspecting] = useState(false);
  const sequence = useRef(0);
  const { status, poll } = useStatusPoll(
    () => invokeCommand<LoaderStatus>('nolt_fabric_status'),
    fabricPollMs,
    (failure) => setError(errorText(failure)),
  );

  const supported = isSupportedGameVersion(game);
  const busy = isLoaderBusy(status);
  const own = status !== null && status.game === game ? status : null;
  const ownState = own?.state ?? null;
  const pending = hasActiveQueueJob(queue.jobs, 'fabric', game);

  // Only the latest inspection may show; a late answer for an older call is dropped.
  const inspect = useCallback(async () => {
    const call = ++sequence.current;
    setInspecting(true);
    try {
      const answer = await invokeCommand<LoaderInspection>('nolt_fabric_inspect', { game });
      if (call === sequence.current) setInspection(answer);
    } catch (failure) {
      if (call === sequence.current) {
        setInspection(null);
        setError(errorText(failure));
      }
    } finally {
      if (call === sequence.current) setInspecting(false);
    }
  }, [game]);

  useEffect(() => {
    if (supported && !busy) {
      void inspect();
    } else {
      sequence.current += 1;
      setInspection(null);
      setInspecting(false);
    }
  }, [supported, busy, ownState, inspect]);

  useEffect(
    () => () => {
      sequence.current += 1;
    },
    [],
  );

  const { submitting, submit, cancel: sendCancel } = useInstallerActions(queue, poll, setError);
  const add = () => submit('fabric', game);
  const cancel = () => sendCancel('nolt_fabric_cancel');

  let addLabel = translate('Dodaj Fabric do kolejki');
  if (submitting) addLabel = translate('Rozpoczynanie…');
  else if (pending) addLabel = translate('Już w kolejce');

  return (
    <section className="panel installer-panel">
      <div className="panel-head">
        <h2>Fabric Loader</h2>
        <span className="tag">{game}</span>
      </div>
      <p className="section-description">
        {translate(
          'Pobiera najnowszy stabilny Fabric Loader, profil i jego biblioteki z oficjalnych serwerów Fabric. Wspólne pliki dla instancji tej samej wersji Minecrafta. Nie obejmuje jeszcze moda Fabric API ani uruchamiania gry.',
        )}
      </p>

      {!supported && <p className="warning">{translate('Instalacja Fabric jest dostępna dla wersji 1.20.x / 1.21.x.')}</p>}
      {busy && status && status.game !== game && (
        <p className="muted">
          {translate('Trwa instalacja Fabric dla')} {status.game}
          {translate('. Możesz dodać kolejne zadanie.')}
        </p>
      )}

      {own && own.state !== 'idle' && (
        <div className="install-progress">
          <div className="panel-head">
            <div>
              <strong>Fabric {own.loader || '…'}</strong>{' '}
              <small>{progressTitle(own.state)}</small>
            </div>
            <strong>{fabricPercentText(own)}</strong>
          </div>
          <FabricMeter status={own} />
          <dl className="install-metrics">
            <div>
              <dt>{translate('BIBLIOTEKI')}</dt>
              <dd>
                {own.filesDone} / {own.filesTotal === 0 ? '—' : own.filesTotal}
              </dd>
            </div>
            <div>
              <dt>{translate('POBRANO W TEJ SESJI')}</dt>
              <dd>{formatMiBFine(own.downloaded)}</dd>
            </div>
          </dl>
          {own.message !== '' && (
            <p className={own.state === 'error' ? 'warning' : own.state === 'done' ? 'metadata-success' : 'muted'}>
              {errorText(own.message)}
            </p>
          )}
        </div>
      )}

      <div className="queue-heading-actions">
        {busy && own ? (
          <button type="button" className="danger" onClick={() => void cancel()}>
            {translate('Anuluj Fabric')}
          </button>
        ) : (
          <>
            <button
              type="button"
              className="ghost"
              disabled={busy || inspecting || submitting || !supported}
              onClick={() => void inspect()}
            >
              {inspecting ? translate('Sprawdzanie…') : translate('Sprawdź pliki')}
            </button>
            <button
              type="button"
              className="primary"
              disabled={submitting || !queue.loaded || pending || !supported}
              onClick={() => void add()}
            >
              {addLabel}
            </button>
          </>
        )}
      </div>

      {!busy && inspection && <p className={inspection.ready ? 'metadata-success' : 'muted'}>{inspectionLine(inspection)}</p>}
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}

function FabricMeter({ status }: { status: LoaderStatus }) {
  const text = fabricPercentText(status);
  const value = text === '…' ? 0 : Number.parseInt(text, 10);
  return (
    <div className="meter" role="progressbar" aria-label={translate('Postęp Fabric')} aria-valuemin={0} aria-valuemax={100} aria-valuenow={value}>
      <i style={{ width: `${value}%` }} />
    </div>
  );
}
