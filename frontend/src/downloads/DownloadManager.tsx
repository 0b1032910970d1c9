// The download queue view: counters, filters and one row per job, with cancel, retry
// and clear. It shows the shared queue model and changes the queue only through the
// queue commands; progress appears with the model's next poll.

import { useRef, useState } from 'react';
import type { QueueJob } from '../shell/records';
import type { QueueModel } from '../shell/viewProps';
import { formatEta, formatMiB, formatRate } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import {
  isActiveJob,
  isFinished,
  isJavaKind,
  jobTitle,
  matchesFilters,
  metricsOf,
  orderJobs,
  queueCounts,
  queueKindLabel,
  queueStageLabel,
  queueStateLabel,
  rowProgress,
  type KindFilter,
  type StateFilter,
} from './queue';

export type QueueOperation = 'cancel' | 'retry' | 'clear';

export interface DownloadManagerProps {
  model: QueueModel;
}

const stateFilters: readonly { value: StateFilter; label: () => string }[] = [
  { value: 'all', label: () => translate('Wszystkie') },
  { value: 'active', label: () => translate('Aktywne i oczekujące') },
  { value: 'done', label: () => translate('Zakończone') },
  { value: 'error', label: () => translate('Błędy / anulowane') },
];

function isKindFilter(value: string): value is KindFilter {
  return value === 'all' || value === 'game' || value === 'java';
}

export function DownloadManager({ model }: DownloadManagerProps) {
  const [actionError, setActionError] = useState('');
  const [working, setWorking] = useState(false);
  const [stateFilter, setStateFilter] = useState<StateFilter>('all');
  const [kindFilter, setKindFilter] = useState<KindFilter>('all');
  // The flag is also kept outside React so two clicks in one frame start one action.
  const workingNow = useRef(false);

  const act = async (operation: QueueOperation, id?: number) => {
    if (workingNow.current) return;
    workingNow.current = true;
    setWorking(true);
    setActionError('');
    try {
      await invokeCommand(`nolt_queue_${operation}`, operation === 'clear' ? {} : { id });
      model.refresh();
    } catch (failure) {
      setActionError(errorText(failure));
    } finally {
      workingNow.current = false;
      setWorking(false);
    }
  };

  const { jobs } = model;
  const counts = queueCounts(jobs);
  const shown = orderJobs(jobs.filter((job) => matchesFilters(job, stateFilter, kindFilter)));
  const alert = actionError || model.error;

  return (
    <section className="panel download-queue">
      <div className="queue-heading">
        <div>
          <h2>{translate('Menedżer pobierania')}</h2>
          <small>{translate('Jedno zadanie naraz · maks. 32 wpisy')}</small>
        </div>
        <div className="queue-heading-actions">
          <button type="button" className="ghost small" disabled={working} onClick={() => model.refresh()}>
            {translate('Odśwież')}
          </button>
          <button type="button" className="ghost small" disabled={working || !jobs.some(isFinished)} onClick={() => void act('clear')}>
            {translate('Wyczyść zakończone')}
          </button>
        </div>
      </div>

      <div className="queue-stat-row">
        <QueueStat value={String(counts.active)} label={translate('Aktywne')} dot="live" />
        <QueueStat value={String(counts.queued)} label={translate('W kolejce')} />
        <QueueStat value={String(counts.done)} label={translate('Zakończone')} dot="completed" />
        <QueueStat value={String(counts.failed)} label={translate('Błędy / anulowane')} />
        <QueueStat value={formatRate(counts.rate)} label={translate('Łączna prędkość')} />
      </div>

      <div className="quality-filters" role="group" aria-label={translate('Filtr zadań')}>
        {stateFilters.map((filter) => (
          <button
            key={filter.value}
            type="button"
            className={stateFilter === filter.value ? 'ghost small quality-selected' : 'ghost small'}
            aria-pressed={stateFilter === filter.value}
            onClick={() => setStateFilter(filter.value)}
          >
            {filter.label()}
          </button>
        ))}
      </div>

      <div className="queue-kind-filter">
        <label>
          {translate('Rodzaj zadania')}
          <select value={kindFilter} onChange={(event) => isKindFilter(event.target.value) && setKindFilter(event.target.value)}>
            <option value="all">{translate('Wszystkie')}</option>
            <option value="game">{translate('Gra i modloadery')}</option>
            <option value="java">Java</option>
          </select>
        </label>
        <span className="library-result">
          {translate('Wyniki')}
          {': '}
          {shown.length}
          {' / '}
          {jobs.length}
        </span>
      </div>

      {alert !== '' && (
        <p className="warning" role="alert">
          {alert}
        </p>
      )}

      {jobs.length === 0 ? (
        <p className="queue-empty empty">
          {model.loaded ? translate('Brak zadań. Wybierz wersję lub zainstaluj Javę, aby dodać zadanie.') : translate('Odczytywanie kolejki…')}
        </p>
      ) : shown.length === 0 ? (
        <p className="queue-empty empty">{translate('Brak zadań w tej kategorii.')}</p>
      ) : (
        <div className="queue-list">
          {shown.map((job) => (
            <QueueJobRow key={job.id} job={job} working={working} onAction={(operation, id) => void act(operation, id)} />
          ))}
        </div>
      )}

      <p className="queue-foot muted">
        {translate(
          'Zadania działają po zmianie zakładki. Po zamknięciu programu kolejka znika; ponowienie sprawdza istniejące pliki, nie wznawia pojedynczych fragmentów. Mody i paczki mają własne instalatory.',
        )}
      </p>
    </section>
  );
}

function QueueStat({ value, label, dot }: { value: string; label: string; dot?: 'live' | 'completed' }) {
  return (
    <div>
      {dot && <span className={`queue-dot ${dot}`} aria-hidden="true" />}
      <strong>{value}</strong>
      <small>{label}</small>
    </div>
  );
}

function symbolOf(kind: string): string {
  if (isJavaKind(kind)) return 'J';
  if (kind === 'fabric') return 'F';
  return 'MC';
}

function subtitleOf(job: QueueJob, live: boolean): string {
  if (!live || !job.phase) return queueStateLabel(job.state);
  const step = job.phaseCount > 1 ? `${job.phaseNumber}/${job.phaseCount} · ` : '';
  return `${step}${queueKindLabel(job.phase)} · ${queueStageLabel(metricsOf(job).stage)}`;
}

export interface QueueJobRowProps {
  job: QueueJob;
  working: boolean;
  onAction: (operation: QueueOperation, id: number) => void;
}

export function QueueJobRow({ job, working, onAction }: QueueJobRowProps) {
  const { late, live, determinate, percent } = rowProgress(job);
  const m = metricsOf(job);
  const title = jobTitle(job);
  const done = job.state === 'done';
  const cancellable = job.state === 'queued' || job.state === 'running';
  const retryable = job.state === 'error' || job.state === 'cancelled';
  const byteLine = !late && m.bytesTotal > 0 ? ` · ${formatMiB(m.bytesDone)} / ${formatMiB(m.bytesTotal)}` : '';

  return (
    <article className={`queue-job queue-${job.state}`}>
      <div className="queue-title">
        <span className="queue-symbol" aria-hidden="true">
          {symbolOf(job.kind)}
        </span>
        <div className="queue-name">
          <strong>{title}</strong>
          <small>{subtitleOf(job, live)}</small>
        </div>
        <span className={`queue-state${isActiveJob(job) ? ' pending' : ''}`}>{queueStateLabel(job.state)}</span>
        {cancellable && (
          <button type="button" className="ghost small" disabled={working} onClick={() => onAction('cancel', job.id)}>
            {translate('Anuluj')}
          </button>
        )}
        {retryable && (
          <button type="button" className="ghost small" disabled={working} onClick={() => onAction('retry', job.id)}>
            {translate('Ponów / wznów')}
          </button>
        )}
      </div>

      {(live || done) && (
        <div className="queue-meter-row">
          <div
            className={determinate ? 'meter' : 'meter queue-indeterminate'}
            role="progressbar"
            aria-label={title}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={determinate ? percent : undefined}
          >
            <i style={{ width: `${determinate ? percent : 25}%` }} />
          </div>
          <span>{determinate ? `${percent}%` : '—'}</span>
        </div>
      )}

      {live && (
        <>
          <p className="muted">
            {translate('Postęp bieżącej fazy')}
            {byteLine}
          </p>
          <dl className="queue-metrics">
            <div>
              {/* The dictionary holds no entry for this label, so it reads the same in English. */}
              <dt>Pliki</dt>
              <dd>{m.filesTotal > 0 ? `${m.filesDone} / ${m.filesTotal}` : '—'}</dd>
            </div>
            <div>
              <dt>{translate('Transfer tej fazy')}</dt>
              <dd>{formatMiB(m.downloaded)}</dd>
            </div>
            <div>
              <dt>{translate('Prędkość')}</dt>
              <dd>{formatRate(m.rate)}</dd>
            </div>
            <div>
              <dt>{translate('Szacowany czas fazy')}</dt>
              <dd>{formatEta(m.etaSeconds)}</dd>
            </div>
          </dl>
        </>
      )}

      {job.state === 'error' && <p className="queue-message warning">{errorText(m.message)}</p>}
      {job.state === 'cancelled' && <p className="queue-message muted">{translate('Poprawne pliki pozostają na dysku.')}</p>}
    </article>
  );
}
