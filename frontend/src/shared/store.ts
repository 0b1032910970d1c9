// The page store: instance profiles, their play statistics and the display preferences,
// kept in the web view's local storage under one key. The native core keeps no list of
// instances; it receives a profile with each request that needs one.
//
// A stored value that cannot be read is never overwritten: the page runs on defaults and
// every save is refused, so the stored text survives for a later version or a repair.
// Entries of the list are kept exactly as stored; views show only what they can read.

export const profileStoreKey = 'nolt.ui.v1';
export const lastInstanceKey = 'nolt.last-instance.v1';

export const unreadableStoreMessage = 'Existing NOLT profile store could not be read. Preserved.';

export type Loader = 'Vanilla' | 'Fabric' | 'Quilt';
export type ProfileIcon = 'box' | 'layers' | 'puzzle' | 'image' | 'cpu' | 'shield';
export const profileIcons: readonly ProfileIcon[] = ['box', 'layers', 'puzzle', 'image', 'cpu', 'shield'];

export type Panorama = 'animated' | 'still' | 'evening' | 'minimal' | 'classic';
export const panoramas: readonly Panorama[] = ['animated', 'still', 'evening', 'minimal', 'classic'];

/** One finished game session. */
export interface SessionRecord {
  startedAt: number;
  playedMs: number;
  state: 'exited' | 'error';
  exitCode: number | null;
  preparationMs: number | null;
}

/** One instance profile; the first five fields are what the core receives. */
export interface StoredProfile {
  id: string;
  name: string;
  version: string;
  /** "Vanilla", "Fabric" or "Quilt"; imported data may hold others ("Forge", "NeoForge"). */
  loader: string;
  ram: number;
  example?: boolean;
  icon?: string;
  favorite?: boolean;
  fabricVersion?: string;
  lastPlayed?: number;
  launchHistory?: number[];
  playtimeMs?: number;
  sessionCount?: number;
  lastCountedSession?: number;
  sessions?: SessionRecord[];
  [key: string]: unknown;
}

export interface Preferences {
  accent: string;
  ram: number;
  compact: boolean;
  motion: boolean;
  panorama: Panorama;
  /** Keys this page does not use survive unchanged. */
  [key: string]: unknown;
}

/**
 * The record under "nolt.ui.v1". `instances` holds the stored entries as they are, in
 * insertion order; read them through `profilesToShow`.
 */
export interface ProfileStore {
  instances: readonly unknown[];
  preferences: Preferences;
}

export const defaultAccent = '#ff8a24';

export const defaultPreferences: Readonly<Preferences> = Object.freeze({
  accent: defaultAccent,
  ram: 4,
  compact: false,
  motion: true,
  panorama: 'animated',
});

const maxDateValue = 8.64e15;
const maxCounter = Number.MAX_SAFE_INTEGER;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const accentPattern = /^#[0-9a-fA-F]{6}$/;

function pageLocalStorage(): Storage {
  return window.localStorage;
}

/** Reads the record once at start-up. Never fails: anything unreadable gives the defaults. */
export function loadProfileStore(storage: () => Storage = pageLocalStorage): ProfileStore {
  let value: unknown = null;
  try {
    value = JSON.parse(storage().getItem(profileStoreKey) ?? 'null');
  } catch {
    value = null;
  }
  if (!isPlainObject(value) || !Array.isArray(value.instances) || !value.preferences) {
    return { instances: [], preferences: { ...defaultPreferences } };
  }
  // Spread, not Object.assign: a stored "__proto__" key must stay a plain key.
  const stored = isPlainObject(value.preferences) ? value.preferences : {};
  const preferences: Preferences = { ...defaultPreferences, ...stored } as Preferences;
  if (typeof preferences.accent !== 'string' || !accentPattern.test(preferences.accent)) {
    preferences.accent = defaultAccent;
  }
  if (!panoramas.includes(preferences.panorama)) preferences.panorama = defaultPreferences.panorama;
  return { instances: value.instances, preferences };
}

/** True when a save may replace `text` (null: the key is absent). */
export function isReadableStoreText(text: string | null): boolean {
  if (text === null) return true;
  try {
    const value: unknown = JSON.parse(text);
    return isPlainObject(value) && Array.isArray(value.instances) && isPlainObject(value.preferences);
  } catch {
    return false;
  }
}

// While an import rewrites the stored data and the page reloads, the page's own copy of the
// store must not be saved over what was just imported.
let storeSavesHeld = false;

/** Holds (or lets go of) the page's own store saves; held until the page reloads. */
export function holdStoreSaves(held: boolean): void {
  storeSavesHeld = held;
}

export function storeSavesAreHeld(): boolean {
  return storeSavesHeld;
}

/**
 * Writes the whole record as compact JSON. Throws, writing nothing, when the stored text
 * cannot be read; a failing storage write throws too. The text is re-read right before
 * the write, so a value that became unreadable meanwhile is still preserved.
 */
export function saveProfileStore(storage: Storage, store: ProfileStore): void {
  const current = storage.getItem(profileStoreKey);
  if (!isReadableStoreText(current)) throw new Error(unreadableStoreMessage);
  const record = { instances: store.instances, preferences: store.preferences };
  storage.setItem(profileStoreKey, JSON.stringify(record));
}

/** A counter as stored: a safe integer of 0 or more, otherwise 0. */
export function storedCount(value: unknown): number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : 0;
}

function isSafeNonNegative(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

function isStartTime(value: unknown): value is number {
  return isSafeNonNegative(value) && value > 0 && value <= maxDateValue;
}

/** A clean session list: valid records only, distinct starts, newest first, at most 20. */
export function normaliseSessions(value: unknown): SessionRecord[] {
  if (!Array.isArray(value)) return [];
  const kept: SessionRecord[] = [];
  const starts = new Set<number>();
  for (const item of value.slice(0, 100)) {
    if (!isPlainObject(item)) continue;
    const { startedAt, playedMs, state, exitCode, preparationMs } = item;
    if (!isStartTime(startedAt) || !isSafeNonNegative(playedMs)) continue;
    if (state !== 'exited' && state !== 'error') continue;
    if (starts.has(startedAt)) continue;
    starts.add(startedAt);
    kept.push({
      startedAt,
      playedMs,
      state,
      exitCode: typeof exitCode === 'number' && Number.isSafeInteger(exitCode) ? exitCode : null,
      preparationMs: isSafeNonNegative(preparationMs) ? preparationMs : null,
    });
  }
  kept.sort((a, b) => b.startedAt - a.startedAt);
  return kept.slice(0, 20);
}

/** The game status fields a finished session is counted from. */
export interface FinishedStatus {
  state?: unknown;
  startedAt?: unknown;
  playedMs?: unknown;
  exitCode?: unknown;
  preparationMs?: unknown;
}

/**
 * The profile with the finished session of `status` counted, or the very same object
 * when there is nothing new to count.
 */
export function countFinishedSession<P extends StoredProfile>(profile: P, status: FinishedStatus): P {
  const start = storedCount(status.startedAt);
  const played = status.playedMs;
  if (status.state !== 'exited' && status.state !== 'error') return profile;
  if (start === 0 || start > maxDateValue) return profile;
  if (start <= storedCount(profile.lastCountedSession)) return profile;
  if (!isSafeNonNegative(played)) return profile;
  const record = {
    startedAt: start,
    playedMs: played,
    state: status.state,
    exitCode: status.exitCode,
    preparationMs: status.preparationMs,
  };
  return {
    ...profile,
    sessions: normaliseSessions([record, ...normaliseSessions(profile.sessions)]),
    lastCountedSession: start,
    playtimeMs: Math.min(maxCounter, storedCount(profile.playtimeMs) + played),
    sessionCount: Math.min(maxCounter, storedCount(profile.sessionCount) + 1),
  };
}

/** A fresh id for a new profile; both forms satisfy the profile id rule. */
export function newProfileId(): string {
  const generator = globalThis.crypto;
  if (generator && typeof generator.randomUUID === 'function') return generator.randomUUID();
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/**
 * True for a stored entry that views can show: an object whose first five fields have
 * their types. Anything else stays in the stored list untouched but is not shown.
 */
export function isShowableProfile(entry: unknown): entry is StoredProfile {
  if (!isPlainObject(entry)) return false;
  const { id, name, version, loader, ram } = entry;
  return (
    typeof id === 'string' &&
    id !== '' &&
    typeof name === 'string' &&
    typeof version === 'string' &&
    typeof loader === 'string' &&
    typeof ram === 'number' &&
    Number.isFinite(ram)
  );
}

/** The stored entries that views show, in stored order. */
export function profilesToShow(instances: readonly unknown[]): StoredProfile[] {
  return instances.filter(isShowableProfile);
}

/** The icon to draw for a profile: its own when it is one of the six, else "box". */
export function profileIcon(profile: { icon?: unknown }): ProfileIcon {
  return profileIcons.find((icon) => icon === profile.icon) ?? 'box';
}

/** Flips `favorite` of the profile with this id: true unless it was exactly true. */
export function toggleFavourite(store: ProfileStore, id: string): ProfileStore {
  return {
    ...store,
    instances: store.instances.map((entry) =>
      isShowableProfile(entry) && entry.id === id ? { ...entry, favorite: entry.favorite !== true } : entry,
    ),
  };
}

/** Lays a partial preferences object over the current preferences. */
export function updatePreferences(store: ProfileStore, patch: Partial<Preferences>): ProfileStore {
  return { ...store, preferences: { ...store.preferences, ...patch } };
}

/** Removes the shown profile with this id; entries that are not shown stay as stored. */
export function removeProfile(store: ProfileStore, id: string): ProfileStore {
  return {
    ...store,
    instances: store.instances.filter((entry) => !(isShowableProfile(entry) && entry.id === id)),
  };
}

/** Remembers the instance a selector shows first; a failing write is ignored. */
export function rememberLastInstance(id: string, storage: () => Storage = pageLocalStorage): void {
  try {
    storage().setItem(lastInstanceKey, id);
  } catch {
    // Only a convenience: the selectors then start on the first profile.
  }
}

/** The remembered instance when it is among `profiles`, else the first id, or "". */
export function lastInstanceFor(
  profiles: readonly { id: string }[],
  storage: () => Storage = pageLocalStorage,
): string {
  try {
    const stored = storage().getItem(lastInstanceKey);
    if (stored !== null && profiles.some((profile) => profile.id === stored)) return stored;
  } catch {
    // Fall through to the first profile.
  }
  return profiles[0]?.id ?? '';
}
