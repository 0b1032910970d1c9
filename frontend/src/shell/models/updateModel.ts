// The self-update model: reads the release channel's configuration once, checks for a
// signed release at start and every six hours while the window is visible, and runs
// one step at a time (check, stage, verify, install). Nothing installs without a click.

import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText, invokeCommand } from '../../shared/invoke';
import { translate } from '../../shared/translate';
import type { StagedUpdateRecord, UpdateCheck, UpdateConfiguration } from '../records';
import type { UpdateModel, UpdateStep } from '../viewProps';

export const autoCheckKey = 'nolt.release.autoCheck.v1';
export const updateTickMs = 60000;
export const updateCheckIntervalMs = 21600000;

function readAutoCheck(): boolean {
  try {
    return window.localStorage.getItem(autoCheckKey) !== 'off';
  } catch {
    return true;
  }
}

/** True when the release is offered and its manifest has not expired at `nowMs`. */
export function isReleaseAvailable(release: UpdateCheck | null, nowMs: number): boolean {
  if (release === null || release.state !== 'available') return false;
  const expires = typeof release.expiresAt === 'number' ? release.expiresAt : Number.NaN;
  return Number.isFinite(expires) && expires > nowMs / 1000;
}

export function useUpdateModel(invoke: typeof invokeCommand = invokeCommand, now: () => number = Date.now): UpdateModel {
  const [configuration, setConfiguration] = useState<UpdateConfiguration | null>(null);
  const [configError, setConfigError] = useState('');
  const [release, setRelease] = useState<UpdateCheck | null>(null);
  const [stage, setStage] = useState<StagedUpdateRecord | null>(null);
  const [error, setError] = useState('');
  const [working, setWorking] = useState<UpdateStep>(null);
  const [auto, setAutoState] = useState(readAutoCheck);
  const [verifiedAgain, setVerifiedAgain] = useState(false);
  const [tickTime, setTickTime] = useState(0);

  const alive = useRef(true);
  const step = useRef<UpdateStep>(null);
  const lastCheckStart = useRef(0);
  const latest = useRef({ release, stage, auto, configuration });
  latest.current = { release, stage, auto, configuration };

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    invoke<UpdateConfiguration>('nolt_update_configuration').then(
      (answer) => alive.current && setConfiguration(answer),
      () => alive.current && setConfigError(translate('Nie można odczytać konfiguracji aktualizacji.')),
    );
  }, [invoke]);

  /** Runs one step unless another runs; false when it was refused. */
  const runStep = useCallback(async (name: Exclude<UpdateStep, null>, body: () => Promise<void>): Promise<boolean> => {
    if (step.current !== null) return false;
    step.current = name;
    setWorking(name);
    try {
      await body();
    } finally {
      step.current = null;
      if (alive.current) setWorking(null);
    }
    return true;
  }, []);

  const check = useCallback(() => {
    void runStep('check', async () => {
      const started = now();
      lastCheckStart.current = started;
      setTickTime(started);
      setError('');
      setVerifiedAgain(false);
      setRelease(null);
      setStage(null);
      try {
        const answer = await invoke<UpdateCheck>('nolt_update_check');
        if (alive.current) setRelease(answer);
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
      }
    });
  }, [invoke, now, runStep]);

  const stageRelease = useCallback(
    async (offered: UpdateCheck): Promise<StagedUpdateRecord | null> => {
      try {
        const staged = await invoke<StagedUpdateRecord>('nolt_update_stage', {
          version: offered.version,
          sha256: offered.sha256,
        });
        if (alive.current) setStage(staged);
        return staged;
      } catch (failure) {
        if (alive.current) {
          setError(errorText(failure));
          setRelease(null);
        }
        return null;
      }
    },
    [invoke],
  );

  const download = useCallback(() => {
    const offered = latest.current.release;
    if (!isReleaseAvailable(offered, now())) return;
    void runStep('stage', async () => {
      setError('');
      setVerifiedAgain(false);
      setStage(null);
      await stageRelease(offered!);
    });
  }, [now, runStep, stageRelease]);

  const verify = useCallback(() => {
    if (latest.current.stage === null) return;
    void runStep('verify', async () => {
      try {
        const staged = await invoke<StagedUpdateRecord>('nolt_update_verify_staged');
        if (!alive.current) return;
        setStage(staged);
        setVerifiedAgain(true);
      } catch (failure) {
        if (!alive.current) return;
        setError(errorText(failure));
        setStage(null);
        setRelease(null);
      }
    });
  }, [invoke, runStep]);

  const install = useCallback(() => {
    const { stage: held, release: offered } = latest.current;
    if (held === null && !isReleaseAvailable(offered, now())) return;
    if (step.current !== null) return;
    setError('');
    setVerifiedAgain(false);
    void (async () => {
      let staged = held;
      if (staged === null) {
        let result: StagedUpdateRecord | null = null;
        await runStep('stage', async () => {
          result = await stageRelease(offered!);
        });
        staged = result;
        if (staged === null) return;
      }
      const chosen = staged;
      await runStep('install', async () => {
        try {
          await invoke('nolt_update_install', { version: chosen.version, sha256: chosen.sha256 });
        } catch (failure) {
          if (alive.current) setError(errorText(failure));
        }
      });
    })();
  }, [invoke, now, runStep, stageRelease]);

  const setAuto = useCallback((on: boolean) => {
    try {
      window.localStorage.setItem(autoCheckKey, on ? 'on' : 'off');
    } catch {
      // The switch still holds for this page load.
    }
    setAutoState(on);
  }, []);

  const configured = configuration?.state === 'configured';
  const staged = stage !== null;

  useEffect(() => {
    if (!configured) return;
    const tick = () => {
      if (document.visibilityState === 'hidden') return;
      const time = now();
      setTickTime(time);
      const { auto: on, stage: held } = latest.current;
      if (!on || held !== null || step.current !== null) return;
      if (time - lastCheckStart.current < updateCheckIntervalMs) return;
      check();
    };
    tick();
    const timer = setInterval(tick, updateTickMs);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [configured, auto, staged, check, now]);

  return {
    configuration,
    configError,
    release,
    stage,
    error,
    working,
    auto,
    setAuto,
    check,
    download,
    verify,
    install,
    verifiedAgain,
    available: isReleaseAvailable(release, tickTime),
  };
}
