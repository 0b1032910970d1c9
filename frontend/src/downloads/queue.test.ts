import { describe, expect, it } from 'vitest';
import {
  hasActiveQueueJob,
  javaMajorToQueueVersion,
  jobTitle,
  matchesFilters,
  orderJobs,
  queueCounts,
  queueKindLabel,
  queueStageLabel,
  queueStateLabel,
  rowProgress,
  type KindFilter,
  type StateFilter,
} from './queue';
import { job } from './testSupport';

describe('hasActiveQueueJob', () => {
  const quilt = [job({ kind: 'game-quilt', version: '1.21.4', state: 'queued' })];

  it.each([
    ['vanilla', '1.21.4', true],
    ['quilt', '1.21.4', true],
    ['game-quilt', '1.21.4', true],
    ['fabric', '1.21.4', false],
    ['vanilla', '1.21.3', false],
  ])('a queued game-quilt job for 1.21.4 covers (%s, %s): %s', (kind, version, expected) => {
    expect(hasActiveQueueJob(quilt, kind, version)).toBe(expected);
  });

  it.each([
    ['game-fabric', 'vanilla', true],
    ['game-fabric', 'fabric', true],
    ['game-fabric', 'quilt', false],
    ['fabric', 'vanilla', false],
    ['vanilla', 'fabric', false],
    ['java', 'java-check', false],
  ])('an active %s job covers kind %s: %s', (held, asked, expected) => {
    expect(hasActiveQueueJob([job({ kind: held, state: 'running' })], asked, '1.21.4')).toBe(expected);
  });

  it.each([
    ['queued', true],
    ['running', true],
    ['cancelling', true],
    ['done', false],
    ['cancelled', false],
    ['error', false],
  ])('counts a job in state %s: %s', (state, expected) => {
    expect(hasActiveQueueJob([job({ state })], 'vanilla', '1.21.4')).toBe(expected);
  });

  it('compares the version exactly: the empty Java 21 version is not "21"', () => {
    const java = [job({ kind: 'java', version: '', state: 'running' })];
    expect(hasActiveQueueJob(java, 'java', '')).toBe(true);
    expect(hasActiveQueueJob(java, 'java', '21')).toBe(false);
  });
});

describe('javaMajorToQueueVersion', () => {
  it.each([
    [21, ''],
    [17, '17'],
    [8, '8'],
    [11, null],
    [22, null],
    [0, null],
    [Number.NaN, null],
  ])('%s → %j', (major, expected) => {
    expect(javaMajorToQueueVersion(major)).toBe(expected);
  });
});

describe('labels', () => {
  it.each([
    ['vanilla', 'Minecraft Vanilla'],
    ['fabric', 'Fabric Loader'],
    ['game-fabric', 'Minecraft + Fabric'],
    ['quilt', 'Quilt Loader'],
    ['game-quilt', 'Minecraft + Quilt'],
    ['java', 'Java'],
    ['java-check', 'Kontrola Java'],
    ['forge', 'forge'],
    ['constructor', 'constructor'],
  ])('kind %s reads %s', (kind, label) => {
    expect(queueKindLabel(kind)).toBe(label);
  });

  it.each([
    ['queued', 'Oczekuje'],
    ['running', 'W toku'],
    ['cancelling', 'Anulowanie…'],
    ['done', 'Zakończono'],
    ['cancelled', 'Anulowano'],
    ['error', 'Błąd'],
  ])('state %s reads %s', (state, label) => {
    expect(queueStateLabel(state)).toBe(label);
  });

  it.each([
    ['preparing', 'Przygotowanie'],
    ['running', 'Pobieranie i weryfikacja'],
    ['downloading', 'Pobieranie paczki'],
    ['extracting', 'Rozpakowywanie'],
    ['verifying', 'Weryfikacja plików'],
    ['testing', 'Test Java'],
    ['done', 'Pliki zweryfikowane'],
    ['ready', 'Java gotowa'],
    ['idle', 'Przygotowanie'],
    ['', 'Przygotowanie'],
    ['toString', 'Przygotowanie'],
  ])('stage %j reads %s', (stage, label) => {
    expect(queueStageLabel(stage)).toBe(label);
  });

  it('titles a Java job without a version as Java 21', () => {
    expect(jobTitle(job({ kind: 'java', version: '' }))).toBe('Java 21');
    expect(jobTitle(job({ kind: 'java-check', version: '8' }))).toBe('Kontrola Java 8');
    expect(jobTitle(job({ kind: 'game-fabric', version: '1.21.1' }))).toBe('Minecraft + Fabric 1.21.1');
  });
});

describe('row progress', () => {
  it.each([
    ['a done job', job({ state: 'done' }), { determinate: true, percent: 100, live: false }],
    ['bytes before the late stages', job({ state: 'running', metrics: { bytesDone: 512, bytesTotal: 1024 } }), { determinate: true, percent: 50, live: true }],
    ['bytes rounded down', job({ state: 'running', metrics: { bytesDone: 999, bytesTotal: 1000 } }), { percent: 99 }],
    ['files when bytes are unknown', job({ state: 'cancelling', metrics: { filesDone: 1, filesTotal: 3 } }), { determinate: true, percent: 33, live: true }],
    [
      'files, not bytes, in a late stage',
      job({ kind: 'java', state: 'running', metrics: { stage: 'verifying', bytesDone: 10, bytesTotal: 10, filesDone: 1, filesTotal: 4 } }),
      { late: true, determinate: true, percent: 25 },
    ],
    [
      'a Java job extracting without a file count',
      job({ kind: 'java', state: 'running', metrics: { stage: 'extracting', bytesDone: 5, bytesTotal: 10 } }),
      { late: true, determinate: false, percent: 0 },
    ],
    ['nothing counted yet', job({ state: 'running', metrics: { stage: 'preparing' } }), { determinate: false, percent: 0 }],
    ['more done than announced', job({ state: 'running', metrics: { bytesDone: 3000, bytesTotal: 1000 } }), { percent: 100 }],
    ['a negative count', job({ state: 'running', metrics: { filesDone: -5, filesTotal: 10 } }), { percent: 0 }],
    ['a queued job', job({ state: 'queued' }), { live: false, determinate: false }],
  ])('%s', (_, queued, expected) => {
    expect(rowProgress(queued)).toMatchObject(expected);
  });

  it('treats a job without metrics as nothing counted', () => {
    const bare = { ...job({ state: 'running' }), metrics: undefined } as unknown as Parameters<typeof rowProgress>[0];
    expect(rowProgress(bare)).toEqual({ late: false, live: true, determinate: false, percent: 0 });
  });
});

describe('download manager figures', () => {
  const jobs = [
    job({ id: 1, kind: 'vanilla', state: 'done' }),
    job({ id: 2, kind: 'java', state: 'queued' }),
    job({ id: 3, kind: 'fabric', state: 'error' }),
    job({ id: 4, kind: 'java-check', state: 'running', metrics: { rate: 1000 } }),
    job({ id: 5, kind: 'game-quilt', state: 'cancelled' }),
    job({ id: 6, kind: 'vanilla', state: 'queued' }),
    job({ id: 7, kind: 'quilt', state: 'cancelling', metrics: { rate: 5000 } }),
    job({ id: 8, kind: 'game-fabric', state: 'running', metrics: { rate: 24 } }),
  ];

  it('counts active, queued, done and failed jobs and sums the rate of running ones', () => {
    expect(queueCounts(jobs)).toEqual({ active: 3, queued: 2, done: 1, failed: 2, rate: 1024 });
  });

  it.each([Number.NaN, Number.POSITIVE_INFINITY, -10, 0, null])('leaves a rate of %s out of the sum', (rate) => {
    const counts = queueCounts([job({ state: 'running', metrics: { rate: rate as number | null } }), job({ state: 'running', metrics: { rate: 7 } })]);
    expect(counts.rate).toBe(7);
  });

  it('puts running and cancelling jobs first, then queued ones, keeping queue order in each group', () => {
    expect(orderJobs(jobs).map((entry) => entry.id)).toEqual([4, 7, 8, 2, 6, 1, 3, 5]);
  });

  it.each<[StateFilter, KindFilter, number[]]>([
    ['all', 'all', [1, 2, 3, 4, 5, 6, 7, 8]],
    ['active', 'all', [2, 4, 6, 7, 8]],
    ['done', 'all', [1]],
    ['error', 'all', [3, 5]],
    ['all', 'java', [2, 4]],
    ['all', 'game', [1, 3, 5, 6, 7, 8]],
    ['active', 'java', [2, 4]],
    ['error', 'java', []],
  ])('state filter %s with kind filter %s keeps %j', (state, kind, ids) => {
    expect(jobs.filter((entry) => matchesFilters(entry, state, kind)).map((entry) => entry.id)).toEqual(ids);
  });
});
