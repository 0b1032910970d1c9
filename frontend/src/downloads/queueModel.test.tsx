import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueueJob } from '../shell/records';
import type { QueueModel } from '../shell/viewProps';
import { mount, type Mounted } from '../testing/render';
import { queueTickDelay, useQueueModel } from './queueModel';
import { installShell, job, removeShell, type FakeShell } from './testSupport';

let model: QueueModel;
function Probe({ fast }: { fast: boolean }) {
  model = useQueueModel(fast);
  return null;
}

let visibility: DocumentVisibilityState = 'visible';
function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('queueTickDelay', () => {
  it.each([
    [true, true, true, 20_000],
    [true, false, false, 20_000],
    [false, true, true, 1000],
    [false, true, false, 3000],
    [false, false, true, 6000],
    [false, false, false, 15_000],
  ])('hidden %s, active %s, fast %s: %i ms', (hidden, active, fast, delay) => {
    expect(queueTickDelay(hidden, active, fast)).toBe(delay);
  });
});

describe('useQueueModel', () => {
  let shell: FakeShell;
  let answer: () => unknown;
  let view: Mounted | undefined;

  beforeEach(() => {
    vi.useFakeTimers();
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    answer = () => [];
    shell = installShell({ nolt_queue_status: () => answer() });
  });

  afterEach(() => {
    view?.unmount();
    view = undefined;
    vi.restoreAllMocks();
    vi.useRealTimers();
    removeShell();
  });

  const reads = () => shell.named('nolt_queue_status').length;

  async function start(fast: boolean) {
    view = mount(<Probe fast={fast} />);
    await advance(0);
  }

  it('reads at once and exposes the jobs, the loaded flag and the active count', async () => {
    const jobs = [job({ id: 1, state: 'running' }), job({ id: 2, state: 'queued' }), job({ id: 3, state: 'done' })];
    answer = () => jobs;
    await start(true);
    expect(reads()).toBe(1);
    expect(model.loaded).toBe(true);
    expect(model.error).toBe('');
    expect(model.jobs).toEqual(jobs);
    expect(model.activeCount).toBe(2);
  });

  it.each([
    [true, true, 1000],
    [false, true, 3000],
    [true, false, 6000],
    [false, false, 15_000],
  ])('fast %s with an active job %s reads again after %i ms', async (fast, active, delay) => {
    answer = () => [job({ state: active ? 'cancelling' : 'error' })];
    await start(fast);
    await advance(delay - 1);
    expect(reads()).toBe(1);
    await advance(1);
    expect(reads()).toBe(2);
  });

  it('does not read while hidden, ticks every 20 s, and reads at once when shown again', async () => {
    answer = () => [job({ state: 'running' })];
    await start(true);
    setVisibility('hidden');
    await advance(1000);
    // The tick already due ran hidden: no read, next tick in 20 s.
    expect(reads()).toBe(1);
    await advance(19_999);
    expect(reads()).toBe(1);
    setVisibility('visible');
    await advance(0);
    expect(reads()).toBe(2);
  });

  it('keeps the same list object when the answer has not changed', async () => {
    answer = () => [job({ state: 'running' })];
    await start(true);
    const first = model.jobs;
    await advance(1000);
    expect(reads()).toBe(2);
    expect(model.jobs).toBe(first);
    answer = () => [job({ state: 'running', metrics: { filesDone: 1 } })];
    await advance(1000);
    expect(model.jobs).not.toBe(first);
    expect(model.jobs[0].metrics.filesDone).toBe(1);
  });

  it('keeps the last jobs on a failure and says why in the page language', async () => {
    answer = () => [job({ state: 'queued' })];
    await start(true);
    const kept = model.jobs;
    answer = () => {
      throw 'Nie można odczytać kolejki.';
    };
    await advance(1000);
    expect(model.error).toBe('Nie można odczytać kolejki: Nie można odczytać kolejki.');
    expect(model.jobs).toBe(kept);
    expect(model.loaded).toBe(true);
    answer = () => [];
    await advance(1000);
    expect(model.error).toBe('');
    expect(model.jobs).toEqual([]);
  });

  it('is not loaded before a first successful answer', async () => {
    answer = () => {
      throw 'x';
    };
    await start(true);
    expect(model.loaded).toBe(false);
    expect(model.error).toBe('Nie można odczytać kolejki: x');
  });

  it('drops a refresh while a read is unanswered', async () => {
    let release!: (jobs: QueueJob[]) => void;
    answer = () => new Promise((resolve) => (release = resolve));
    await start(true);
    act(() => model.refresh());
    act(() => model.refresh());
    expect(reads()).toBe(1);
    release([job({ state: 'done' })]);
    await advance(0);
    expect(model.jobs).toHaveLength(1);
    answer = () => [];
    act(() => model.refresh());
    await advance(0);
    expect(reads()).toBe(2);
  });

  it('starts again with the new pace when fast changes', async () => {
    answer = () => [job({ state: 'running' })];
    await start(false);
    await advance(2000);
    view!.rerender(<Probe fast />);
    await advance(0);
    expect(reads()).toBe(2);
    await advance(1000);
    expect(reads()).toBe(3);
    await advance(2000);
    expect(reads()).toBe(5);
  });

  it('stops reading when torn down', async () => {
    answer = () => [job({ state: 'running' })];
    await start(true);
    view!.unmount();
    view = undefined;
    await advance(60_000);
    setVisibility('visible');
    await advance(0);
    expect(reads()).toBe(1);
  });
});
