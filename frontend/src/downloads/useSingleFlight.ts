// One start of an action at a time: a click while the last one is still under way is
// ignored (the ref sees it before React has re-rendered the disabled button).

import { useCallback, useRef, useState } from 'react';

export interface SingleFlight {
  /** True while an action runs. */
  busy: boolean;
  /** Runs `action` unless one is already running. */
  run: (action: () => Promise<void>) => Promise<void>;
}

export function useSingleFlight(): SingleFlight {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const run = useCallback(async (action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { busy, run };
}
