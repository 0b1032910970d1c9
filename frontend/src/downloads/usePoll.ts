// A status read repeated on a fixed interval while a view is shown. The interval keeps
// its pace while a read is slow; a tick that finds the previous read unanswered is dropped.

import { useCallback, useEffect, useRef, useState } from 'react';

export interface StatusPoll<T> {
  /** The last answer, null until the first one. */
  status: T | null;
  /** Reads now unless a read is unanswered. */
  poll: () => Promise<void>;
}

/**
 * Reads at once and then every `intervalMs` until the view goes. A failure leaves the
 * last answer in place and goes to `onFailure`.
 */
export function useStatusPoll<T>(read: () => Promise<T>, intervalMs: number, onFailure: (failure: unknown) => void): StatusPoll<T> {
  const [status, setStatus] = useState<T | null>(null);
  const inFlight = useRef(false);
  const alive = useRef(true);
  const current = useRef({ read, onFailure });
  current.current = { read, onFailure };

  const poll = useCallback(async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      const answer = await current.current.read();
      if (alive.current) setStatus(answer);
    } catch (failure) {
      if (alive.current) current.current.onFailure(failure);
    } finally {
      inFlight.current = false;
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    void poll();
    const timer = setInterval(() => void poll(), intervalMs);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [intervalMs, poll]);

  return { status, poll };
}
