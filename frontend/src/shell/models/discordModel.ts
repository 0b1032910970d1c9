// The Discord presence model: the user's stored answer, the start-up alignment of the
// native switch with it, the status reads while the settings page is shown and the
// switch itself. The native side starts switched off in every process.

import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText, invokeCommand } from '../../shared/invoke';
import { translate } from '../../shared/translate';
import type { DiscordStatus } from '../records';
import type { DiscordModel } from '../viewProps';

export const discordPreferenceKey = 'nolt.discordPresence.v1';
export const discordPollMs = 4000;

export type DiscordPreference = 'on' | 'off' | null;

export function readDiscordPreference(): DiscordPreference {
  try {
    const value = window.localStorage.getItem(discordPreferenceKey);
    return value === 'on' || value === 'off' ? value : null;
  } catch {
    return null;
  }
}

function storePreference(value: 'on' | 'off'): boolean {
  try {
    window.localStorage.setItem(discordPreferenceKey, value);
    return true;
  } catch {
    try {
      window.localStorage.removeItem(discordPreferenceKey);
    } catch {
      // Nothing more can be done; the error line says so.
    }
    return false;
  }
}

function sameStatus(a: DiscordStatus | null, b: DiscordStatus): boolean {
  return a !== null && a.configured === b.configured && a.enabled === b.enabled && a.state === b.state;
}

export function useDiscordModel(active: boolean, invoke: typeof invokeCommand = invokeCommand): DiscordModel {
  const [status, setStatus] = useState<DiscordStatus | null>(null);
  const [preference, setPreference] = useState<DiscordPreference>(readDiscordPreference);
  const [error, setError] = useState('');
  const [working, setWorking] = useState(true);
  const [checking, setChecking] = useState(false);

  const alive = useRef(true);
  const mutating = useRef(true);
  const reading = useRef(false);
  const sequence = useRef(0);
  const statusRef = useRef<DiscordStatus | null>(null);
  const aligned = useRef(false);

  const keep = (next: DiscordStatus) => {
    statusRef.current = next;
    setStatus(next);
  };

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Once per page: make the native switch follow the stored answer.
  useEffect(() => {
    if (aligned.current) return;
    aligned.current = true;
    void (async () => {
      try {
        let answer = await invoke<DiscordStatus>('nolt_discord_status');
        const wanted = readDiscordPreference() === 'on';
        if (answer.configured && answer.enabled !== wanted) {
          answer = await invoke<DiscordStatus>('nolt_discord_set_enabled', { enabled: wanted });
        }
        if (alive.current) keep(answer);
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
      } finally {
        mutating.current = false;
        if (alive.current) setWorking(false);
      }
    })();
  }, [invoke]);

  const refresh = useCallback(() => {
    if (mutating.current || reading.current) return;
    reading.current = true;
    const mine = ++sequence.current;
    setChecking(true);
    invoke<DiscordStatus>('nolt_discord_status')
      .then(
        (answer) => {
          if (!alive.current || mine !== sequence.current || mutating.current) return;
          setError('');
          if (!sameStatus(statusRef.current, answer)) keep(answer);
        },
        (failure) => {
          if (alive.current && mine === sequence.current && !mutating.current) setError(errorText(failure));
        },
      )
      .finally(() => {
        reading.current = false;
        if (alive.current) setChecking(false);
      });
  }, [invoke]);

  const toggle = useCallback(
    (on: boolean) => {
      if (statusRef.current?.configured !== true || mutating.current) return;
      mutating.current = true;
      sequence.current += 1;
      setWorking(true);
      setError('');
      void (async () => {
        try {
          if (!on) {
            setPreference('off');
            if (!storePreference('off')) setError(translate('Nie można zapisać preferencji Discord.'));
          }
          const answer = await invoke<DiscordStatus>('nolt_discord_set_enabled', { enabled: on });
          if (!alive.current) return;
          keep(answer);
          if (on && answer.enabled) {
            setPreference('on');
            if (!storePreference('on')) setError(translate('Nie można zapisać preferencji Discord.'));
          }
        } catch (failure) {
          if (alive.current) setError(errorText(failure));
        } finally {
          mutating.current = false;
          if (alive.current) setWorking(false);
        }
      })();
    },
    [invoke],
  );

  useEffect(() => {
    if (!active) return;
    const read = () => {
      if (document.visibilityState !== 'hidden') refresh();
    };
    read();
    const timer = setInterval(read, discordPollMs);
    document.addEventListener('visibilitychange', read);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', read);
    };
  }, [active, refresh]);

  return {
    status,
    error,
    working,
    checking,
    askConsent: status?.configured === true && preference === null,
    toggle,
    refresh,
  };
}
