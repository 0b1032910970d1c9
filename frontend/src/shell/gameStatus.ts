// What a game status does to the stored profiles: the launch moves the instance's last
// play time and launch history forward, and a finished session is counted once.

import { countFinishedSession, isShowableProfile, type ProfileStore } from '../shared/store';
import type { GameStatus } from './records';

const maxDateValue = 8.64e15;
const launchHistoryLength = 10;

function isLaunchTime(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0 && value <= maxDateValue;
}

/** `startedAt` and the old entries that are valid times, distinct, newest first, at most 10. */
export function nextLaunchHistory(startedAt: number, old: unknown): number[] {
  const entries = Array.isArray(old) ? old : [];
  const kept = [startedAt, ...entries.filter((entry): entry is number => typeof entry === 'number' && entry > 0 && entry <= maxDateValue)];
  return [...new Set(kept)].sort((a, b) => b - a).slice(0, launchHistoryLength);
}

/** The store with the status applied, or the very same object when no profile changed. */
export function applyGameStatus(store: ProfileStore, status: GameStatus): ProfileStore {
  const instance = typeof status.instance === 'string' ? status.instance : '';
  if (instance === '') return store;
  let changed = false;
  const instances = store.instances.map((entry) => {
    if (!isShowableProfile(entry) || entry.id !== instance) return entry;
    let profile = entry;
    const startedAt = status.startedAt;
    if (isLaunchTime(startedAt)) {
      const last = profile.lastPlayed;
      if (typeof last !== 'number' || !(last >= startedAt)) {
        profile = { ...profile, lastPlayed: startedAt, launchHistory: nextLaunchHistory(startedAt, profile.launchHistory) };
      }
    }
    profile = countFinishedSession(profile, status);
    if (profile !== entry) changed = true;
    return profile;
  });
  return changed ? { ...store, instances } : store;
}
