// The page's one polled copy of the download queue. The core pushes nothing, so the
// model reads `nolt_queue_status` on a timer whose pace follows the window's visibility,
// whether a job is active and whether a queue view is open (`fast`).

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isActiveJob, type QueueJob } from '../shell/records';
import type { QueueModel } from '../shell/viewProps';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';

export const hiddenDelayMs = 20_000;

/** The wait before the next tick. */
export function queueTickDelay(hidden: boolean, lastHeldActive: boolean, fast: boolean): number {
  if (hidden) return hiddenDelayMs;
  if (lastHeldActive) return fast ? 1000 : 3000;
  return fast ? 6000 : 15000;
}

function isHidden(): boolean {
  return document.visibilityState === 'hidden';
}

function holdsActiveJob(list: readonly unknown[]): boolean {
  return list.some((job) => typeof job === 'object' && job !== null && isActiveJob(job as QueueJob));
}

const emptyList: readonly QueueJob[] = Object.freeze([]);

export function useQueueModel(fast: boolean): QueueModel {
  const [jobs, setJobs] = useState<readonly QueueJob[]>(emptyList);
  const [error, setError] = useState('');
  const [loaded, setLoaded] = useState(false);
  const inFlight = useRef(false);
  const heldActive = useRef(false);
  const jobsText = useRef('[]');
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const read = useCallback(async (): Promise<void> => {
    // A read while one runs is dropped, not queued.
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      const answer = await invokeCommand<QueueJob[]>('nolt_queue_status');
      if (!alive.current) return;
      const list: readonly QueueJob[] = Array.isArray(answer) ? answer : emptyList;
      heldActive.current = holdsActiveJob(list);
      // An unchanged list keeps its identity, so the views that show it do not redraw.
      const text = JSON.stringify(list);
      if (text !== jobsText.current) {
        jobsText.current = text;
        setJobs(list);
      }
      setLoaded(true);
      setError('');
    } catch (failure) {
      if (alive.current) setError(translate('Nie można odczytać kolejki: ') + errorText(failure));
    } finally {
      inFlight.current = false;
    }
  }, []);

  useEffect(() => {
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = async () => {
      if (!isHidden()) await read();
      if (stopped) return;
      timer = setTimeout(() => void tick(), queueTickDelay(isHidden(), heldActive.current, fast));
    };
    const onVisibility = () => {
      if (!isHidden()) void read();
    };
    document.addEventListener('visibilitychange', onVisibility);
    void tick();
    return () => {
      stopped = true;
      clearTimeout(timer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [fast, read]);

  const refresh = useCallback(() => void read(), [read]);
  const activeCount = useMemo(() => jobs.filter(isActiveJob).length, [jobs]);
  return useMemo(() => ({ jobs, error, loaded, refresh, activeCount }), [jobs, error, loaded, refresh, activeCount]);
}
