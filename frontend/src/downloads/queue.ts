// What the queue views read from a job list: labels, the guard the installers use, the
// queue version of a Java major, and the figures of the download manager and its rows.

import { isActiveJob, type QueueJob, type QueueMetrics } from '../shell/records';
import { translate } from '../shared/translate';

export { isActiveJob };

/** Product names stay as they are in every language; only the Java check is worded. */
const kindLabels: Readonly<Record<string, () => string>> = {
  vanilla: () => 'Minecraft Vanilla',
  fabric: () => 'Fabric Loader',
  'game-fabric': () => 'Minecraft + Fabric',
  quilt: () => 'Quilt Loader',
  'game-quilt': () => 'Minecraft + Quilt',
  java: () => 'Java',
  'java-check': () => translate('Kontrola Java'),
};

const stateLabels: Readonly<Record<string, () => string>> = {
  queued: () => translate('Oczekuje'),
  running: () => translate('W toku'),
  cancelling: () => translate('Anulowanie…'),
  done: () => translate('Zakończono'),
  cancelled: () => translate('Anulowano'),
  error: () => translate('Błąd'),
};

const stageLabels: Readonly<Record<string, () => string>> = {
  preparing: () => translate('Przygotowanie'),
  running: () => translate('Pobieranie i weryfikacja'),
  downloading: () => translate('Pobieranie paczki'),
  extracting: () => translate('Rozpakowywanie'),
  verifying: () => translate('Weryfikacja plików'),
  testing: () => translate('Test Java'),
  done: () => translate('Pliki zweryfikowane'),
  ready: () => translate('Java gotowa'),
};

function labelFrom(table: Readonly<Record<string, () => string>>, key: string): (() => string) | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

/** The kind's label; an unknown kind shows its own word. */
export function queueKindLabel(kind: string): string {
  return labelFrom(kindLabels, kind)?.() ?? kind;
}

/** The state's label; an unknown state shows its own word. */
export function queueStateLabel(state: string): string {
  return labelFrom(stateLabels, state)?.() ?? state;
}

/** The label of an area's state word; any other word reads as preparation. */
export function queueStageLabel(stage: string): string {
  return (labelFrom(stageLabels, stage) ?? stageLabels.preparing)();
}

export function isJavaKind(kind: string): boolean {
  return kind === 'java' || kind === 'java-check';
}

/**
 * True when an active job stands for (kind, version): the same kind, or a combined game
 * and loader job, which also covers the plain game and its own loader.
 */
export function hasActiveQueueJob(jobs: readonly QueueJob[], kind: string, version: string): boolean {
  return jobs.some(
    (job) =>
      isActiveJob(job) &&
      job.version === version &&
      (job.kind === kind ||
        (job.kind === 'game-fabric' && (kind === 'vanilla' || kind === 'fabric')) ||
        (job.kind === 'game-quilt' && (kind === 'vanilla' || kind === 'quilt'))),
  );
}

/** The queue version of a Java job: "" for 21, the major for 8 and 17, else none. */
export function javaMajorToQueueVersion(major: number): string | null {
  if (major === 21) return '';
  if (major === 8 || major === 17) return String(major);
  return null;
}

export type StateFilter = 'all' | 'active' | 'done' | 'error';
export type KindFilter = 'all' | 'game' | 'java';

export function isInterrupted(job: QueueJob): boolean {
  return job.state === 'error' || job.state === 'cancelled';
}

export function isFinished(job: QueueJob): boolean {
  return job.state === 'done' || isInterrupted(job);
}

export function matchesFilters(job: QueueJob, state: StateFilter, kind: KindFilter): boolean {
  if (kind === 'java' && !isJavaKind(job.kind)) return false;
  if (kind === 'game' && isJavaKind(job.kind)) return false;
  if (state === 'active') return isActiveJob(job);
  if (state === 'done') return job.state === 'done';
  if (state === 'error') return isInterrupted(job);
  return true;
}

function orderGroup(job: QueueJob): number {
  if (job.state === 'running' || job.state === 'cancelling') return 0;
  if (job.state === 'queued') return 1;
  return 2;
}

/** Running and cancelling jobs first, then queued ones, then the rest, each in queue order. */
export function orderJobs(jobs: readonly QueueJob[]): QueueJob[] {
  // Array sorting is stable, so each group keeps the queue's own order.
  return [...jobs].sort((a, b) => orderGroup(a) - orderGroup(b));
}

export interface QueueCounts {
  active: number;
  queued: number;
  done: number;
  failed: number;
  /** Bytes per second over the running jobs. */
  rate: number;
}

export function queueCounts(jobs: readonly QueueJob[]): QueueCounts {
  const counts: QueueCounts = { active: 0, queued: 0, done: 0, failed: 0, rate: 0 };
  for (const job of jobs) {
    if (job.state === 'running' || job.state === 'cancelling') counts.active += 1;
    else if (job.state === 'queued') counts.queued += 1;
    else if (job.state === 'done') counts.done += 1;
    else if (isInterrupted(job)) counts.failed += 1;
    const rate = metricsOf(job).rate;
    if (job.state === 'running' && typeof rate === 'number' && Number.isFinite(rate) && rate > 0) counts.rate += rate;
  }
  return counts;
}

export interface RowProgress {
  /** The area is past its download: extracting, verifying or testing. */
  late: boolean;
  live: boolean;
  determinate: boolean;
  /** Whole percent from 0 to 100. */
  percent: number;
}

const emptyMetrics: QueueMetrics = Object.freeze({
  stage: '',
  message: '',
  filesDone: 0,
  filesTotal: 0,
  bytesDone: 0,
  bytesTotal: 0,
  downloaded: 0,
  rate: null,
  etaSeconds: null,
});

/** The job's metrics; a job read without them shows zero progress. */
export function metricsOf(job: QueueJob): QueueMetrics {
  return typeof job.metrics === 'object' && job.metrics !== null ? job.metrics : emptyMetrics;
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function rowProgress(job: QueueJob): RowProgress {
  const m = metricsOf(job);
  const stage = m.stage;
  const late = stage === 'extracting' || stage === 'verifying' || stage === 'testing';
  const live = job.state === 'running' || job.state === 'cancelling';
  const done = job.state === 'done';
  const bytesTotal = count(m.bytesTotal);
  const filesTotal = count(m.filesTotal);
  const byBytes = !late && bytesTotal > 0;
  const determinate = done || byBytes || filesTotal > 0;
  let percent = 0;
  if (done) percent = 100;
  else if (byBytes) percent = (count(m.bytesDone) / bytesTotal) * 100;
  else if (filesTotal > 0) percent = (count(m.filesDone) / filesTotal) * 100;
  const shown = Number.isFinite(percent) ? Math.min(100, Math.max(0, Math.floor(percent))) : 0;
  return { late, live, determinate, percent: shown };
}

/** The row's title: the kind label and the version; a Java job without one is Java 21. */
export function jobTitle(job: QueueJob): string {
  const version = isJavaKind(job.kind) && job.version === '' ? '21' : job.version;
  return `${queueKindLabel(job.kind)} ${version}`;
}
