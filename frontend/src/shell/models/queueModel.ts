// The page's one copy of the download queue. It polls `nolt_queue_status` while the
// window is visible: every second on the download pages while a job is active, less
// often elsewhere and when the queue is quiet, and at once when the window shows again.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText, invokeCommand } from '../../shared/invoke';
import { translate } from '../../shared/translate';
import { isActiveJob, type QueueJob } from '../records';
import type { QueueModel } from '../viewProps';

export const queueHiddenTickMs = 20000;

/** The wait before the next tick. */
export function queueTickDelay(hidden: boolean, lastHeldActive: boolean, fast: boolean): number {
  if (hidden) return queueHiddenTickMs;
  if (lastHeldActive) return fast ? 1000 : 3000;
  return fast ? 6000 : 15000;
}

const noJobs: readonly QueueJob[] = Object.freeze([]);

export function useQueueModel(fast: boolean, invoke: typeof invokeCommand = invokeCommand): QueueModel {
  const [jobs, setJobs] = useState<readonly QueueJob[]>(noJobs);
  const [error, setError] = useState('');
  const [loaded, setLoaded] = useState(false);
  const inFlight = useRef(false);
  const heldActive = useRef(false);
  const jobsText = useRef(JSON.stringify(noJobs));
  const alive = useRef(true);

  const read = useCallback(async (): Promise<void> => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      const answer = await invoke<QueueJob[]>('nolt_queue_status');
      if (!alive.current) return;
      const list = Array.isArray(answer) ? answer : [];
      heldActive.current = list.some((job) => typeof job === 'object' && job !== null && isActiveJob(job));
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
  }, [invoke]);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const hidden = () => document.visibilityState === 'hidden';
    const tick = async () => {
      if (!hidden()) await read();
      if (stopped) return;
      timer = setTimeout(() => void tick(), queueTickDelay(hidden(), heldActive.current, fast));
    };
    const onVisibility = () => {
      if (!hidden()) void read();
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
  return { jobs, error, loaded, refresh, activeCount };
}
