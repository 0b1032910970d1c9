import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  countFinishedSession,
  defaultPreferences,
  isReadableStoreText,
  lastInstanceFor,
  lastInstanceKey,
  loadProfileStore,
  newProfileId,
  normaliseSessions,
  profileIcon,
  profileStoreKey,
  profilesToShow,
  rememberLastInstance,
  removeProfile,
  saveProfileStore,
  storedCount,
  toggleFavourite,
  unreadableStoreMessage,
  updatePreferences,
  type ProfileStore,
  type StoredProfile,
} from './store';

const failing = (): Storage => {
  throw new DOMException('storage disabled', 'SecurityError');
};

const profile = (id: string, extra: Partial<StoredProfile> = {}): StoredProfile => ({
  id,
  name: `Profil ${id}`,
  version: '1.21.4',
  loader: 'Fabric',
  ram: 4,
  example: false,
  ...extra,
});

const record = (instances: unknown[], preferences: unknown = {}) => JSON.stringify({ instances, preferences });

beforeEach(() => {
  localStorage.clear();
});

describe('loading', () => {
  it('gives an empty list and the defaults without a key', () => {
    expect(loadProfileStore()).toEqual({ instances: [], preferences: defaultPreferences });
  });

  it('keeps the stored list as it is, malformed entries included', () => {
    const entries = [profile('a'), 'junk', null, { id: 7 }, profile('b', { sessions: 'bad' as never })];
    localStorage.setItem(profileStoreKey, record(entries, { ram: 8 }));
    const store = loadProfileStore();
    expect(store.instances).toEqual(entries);
    expect(store.preferences.ram).toBe(8);
  });

  it.each([
    ['five hex digits', { accent: '#ff8a2' }, { accent: '#ff8a24' }],
    ['capital hex digits stay in capitals', { accent: '#AABBCC' }, { accent: '#AABBCC' }],
    ['an accent that is not text', { accent: 16711680 }, { accent: '#ff8a24' }],
    ['an unknown panorama', { panorama: 'sunset' }, { panorama: 'animated' }],
    ['a known panorama', { panorama: 'evening' }, { panorama: 'evening' }],
    ['ram is not checked at load', { ram: 40 }, { ram: 40 }],
    ['compact and motion taken as stored', { compact: 'yes', motion: 0 }, { compact: 'yes', motion: 0 }],
    ['unknown preference keys survive', { future: { a: 1 } }, { future: { a: 1 } }],
  ])('preferences: %s', (_name, stored, expected) => {
    localStorage.setItem(profileStoreKey, record([], stored));
    expect(loadProfileStore().preferences).toEqual({ ...defaultPreferences, ...expected });
  });

  it('keeps a stored "__proto__" preference as a plain key', () => {
    localStorage.setItem(profileStoreKey, '{"instances":[],"preferences":{"__proto__":{"polluted":true},"ram":6}}');
    const preferences = loadProfileStore().preferences;
    expect(Object.getPrototypeOf(preferences)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.hasOwn(preferences, '__proto__')).toBe(true);
  });

  it.each([
    ['an empty text', ''],
    ['null', 'null'],
    ['an empty array', '[]'],
    ['an empty object', '{}'],
    ['instances that are not an array', '{"instances":{},"preferences":{}}'],
    ['no preferences', '{"instances":[]}'],
    ['preferences false', '{"instances":[],"preferences":false}'],
    ['text that is not JSON', '{"instances":[{"id":"a"'],
    ['a newer shape', '{"format":2,"profiles":[{"id":"a"}],"settings":{}}'],
  ])('falls back to the defaults for %s', (_name, text) => {
    localStorage.setItem(profileStoreKey, text);
    expect(loadProfileStore()).toEqual({ instances: [], preferences: defaultPreferences });
  });

  it('shows the stored list with default preferences when preferences is present but not an object', () => {
    localStorage.setItem(profileStoreKey, JSON.stringify({ instances: [profile('a')], preferences: true }));
    expect(loadProfileStore()).toEqual({ instances: [profile('a')], preferences: defaultPreferences });
    localStorage.setItem(profileStoreKey, JSON.stringify({ instances: [], preferences: ['accent'] }));
    expect(loadProfileStore().preferences).toEqual(defaultPreferences);
  });

  it('falls back to the defaults when the storage cannot be reached', () => {
    expect(loadProfileStore(failing)).toEqual({ instances: [], preferences: defaultPreferences });
  });
});

describe('readable test', () => {
  it.each([
    [null, true],
    ['{"instances":[],"preferences":{}}', true],
    ['{"instances":["x"],"preferences":{"a":1},"extra":true}', true],
    ['', false],
    ['null', false],
    ['[]', false],
    ['{}', false],
    ['{"instances":[],"preferences":[]}', false],
    ['{"instances":[],"preferences":null}', false],
    ['{"instances":[],"preferences":true}', false],
    ['{"instances":"","preferences":{}}', false],
    ['not json', false],
  ])('%j is readable: %s', (text, readable) => {
    expect(isReadableStoreText(text)).toBe(readable);
  });
});

describe('saving', () => {
  const store: ProfileStore = { instances: [profile('a')], preferences: { ...defaultPreferences } };

  it('creates the key with compact JSON of exactly the two keys', () => {
    saveProfileStore(localStorage, { ...store, extra: 1 } as ProfileStore);
    const text = localStorage.getItem(profileStoreKey)!;
    expect(text).not.toMatch(/\n| {2}/);
    expect(Object.keys(JSON.parse(text))).toEqual(['instances', 'preferences']);
    expect(loadProfileStore()).toEqual(store);
  });

  it.each(['', 'null', '[]', '{}', '{"instances":{}}', 'garbage', '{"instances":[],"preferences":true}'])(
    'refuses to overwrite the unreadable text %j',
    (text) => {
      localStorage.setItem(profileStoreKey, text);
      expect(() => saveProfileStore(localStorage, store)).toThrow(unreadableStoreMessage);
      expect(localStorage.getItem(profileStoreKey)).toBe(text);
    },
  );

  it('raises when the storage write fails', () => {
    const full = Object.create(localStorage) as Storage;
    full.getItem = () => null;
    full.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    expect(() => saveProfileStore(full, store)).toThrow();
  });

  it('round-trips a record with a damaged entry, leaving that entry exactly as stored', () => {
    const damaged = { id: 'x', name: 12, sessions: [{ startedAt: 'soon' }], custom: [1, { deep: null }] };
    const text = record([profile('a'), damaged, profile('b')], { accent: '#00AAFF', future: 1 });
    localStorage.setItem(profileStoreKey, text);
    let current = loadProfileStore();
    expect(profilesToShow(current.instances).map((p) => p.id)).toEqual(['a', 'b']);
    current = toggleFavourite(current, 'b');
    current = removeProfile(current, 'a');
    current = updatePreferences(current, { accent: '#112233' });
    saveProfileStore(localStorage, current);
    const saved = JSON.parse(localStorage.getItem(profileStoreKey)!);
    expect(saved.instances).toEqual([damaged, { ...profile('b'), favorite: true }]);
    expect(saved.preferences).toEqual({ ...defaultPreferences, accent: '#112233', future: 1 });
  });

  it('drops unknown top-level keys of a readable record at the first save', () => {
    localStorage.setItem(profileStoreKey, JSON.stringify({ instances: [], preferences: {}, schema: 3 }));
    saveProfileStore(localStorage, loadProfileStore());
    expect(JSON.parse(localStorage.getItem(profileStoreKey)!)).toEqual({ instances: [], preferences: defaultPreferences });
  });
});

describe('shown profiles', () => {
  it('skips entries views cannot show, in stored order', () => {
    const entries = [
      profile('a'),
      null,
      'text',
      [profile('z')],
      { ...profile('b'), ram: '4' },
      { ...profile('c'), id: '' },
      { ...profile('d'), name: undefined },
      { ...profile('e'), ram: Number.NaN },
      profile('f', { loader: 'Forge' }),
    ];
    expect(profilesToShow(entries).map((p) => p.id)).toEqual(['a', 'f']);
  });

  it('draws "box" for a missing or unknown icon', () => {
    expect(profileIcon(profile('a', { icon: 'cpu' }))).toBe('cpu');
    expect(profileIcon(profile('a', { icon: 'rocket' }))).toBe('box');
    expect(profileIcon(profile('a'))).toBe('box');
  });
});

describe('edits', () => {
  it('toggling a favourite twice leaves false, not absent; other profiles untouched', () => {
    const other = profile('b');
    let store: ProfileStore = { instances: [profile('a'), other], preferences: { ...defaultPreferences } };
    const first = toggleFavourite(store, 'a');
    expect(first).not.toBe(store);
    expect((first.instances[0] as StoredProfile).favorite).toBe(true);
    store = toggleFavourite(first, 'a');
    expect(store.instances[0]).toHaveProperty('favorite', false);
    expect(store.instances[1]).toBe(other);
  });

  it('a favourite that is not exactly true becomes true', () => {
    const store: ProfileStore = { instances: [profile('a', { favorite: 'yes' as never })], preferences: { ...defaultPreferences } };
    expect((toggleFavourite(store, 'a').instances[0] as StoredProfile).favorite).toBe(true);
  });

  it('updates preferences without changing the old record', () => {
    const store: ProfileStore = { instances: [], preferences: { ...defaultPreferences, future: 'x' } };
    const next = updatePreferences(store, { compact: true });
    expect(next.preferences).toEqual({ ...defaultPreferences, future: 'x', compact: true });
    expect(store.preferences.compact).toBe(false);
  });
});

describe('counters', () => {
  it.each([
    [5, 5],
    [0, 0],
    [-1, 0],
    [1.5, 0],
    [Number.MAX_SAFE_INTEGER + 1, 0],
    ['5', 0],
    [null, 0],
    [Number.NaN, 0],
  ])('storedCount(%j) is %j', (value, count) => {
    expect(storedCount(value)).toBe(count);
  });
});

describe('sessions', () => {
  const session = (startedAt: number, extra: Record<string, unknown> = {}) => ({
    startedAt,
    playedMs: 1000,
    state: 'exited',
    exitCode: 0,
    preparationMs: 50,
    ...extra,
  });

  it('keeps the 20 newest of 25 valid sessions, newest first', () => {
    const stored = Array.from({ length: 25 }, (_, i) => session(1000 + i));
    const kept = normaliseSessions(stored);
    expect(kept).toHaveLength(20);
    expect(kept[0].startedAt).toBe(1024);
    expect(kept[19].startedAt).toBe(1005);
  });

  it('keeps the first of two sessions with the same start, in list order', () => {
    const kept = normaliseSessions([session(5, { playedMs: 1 }), session(5, { playedMs: 2 })]);
    expect(kept).toEqual([{ ...session(5), playedMs: 1 }]);
  });

  it('skips invalid records and cleans the optional fields', () => {
    const kept = normaliseSessions([
      'x',
      null,
      session(0),
      session(8.64e15 + 1),
      session(1.5),
      session(10, { playedMs: -1 }),
      session(11, { state: 'running' }),
      session(12, { exitCode: 2.5, preparationMs: -3, extra: true }),
      session(13, { exitCode: -1073741819, preparationMs: null }),
    ]);
    expect(kept).toEqual([
      { startedAt: 13, playedMs: 1000, state: 'exited', exitCode: -1073741819, preparationMs: null },
      { startedAt: 12, playedMs: 1000, state: 'exited', exitCode: null, preparationMs: null },
    ]);
  });

  it('looks only at the first 100 elements', () => {
    const stored = [...Array.from({ length: 100 }, () => 'junk'), session(7)];
    expect(normaliseSessions(stored)).toEqual([]);
    expect(normaliseSessions({ 0: session(7) })).toEqual([]);
  });

  const finished = (startedAt: unknown, extra: Record<string, unknown> = {}) => ({
    state: 'exited',
    startedAt,
    playedMs: 60000,
    exitCode: 0,
    preparationMs: 1200,
    ...extra,
  });

  it('counts a finished session once', () => {
    const base = profile('a', { playtimeMs: 1000, sessionCount: 2, lastCountedSession: 100, sessions: [session(100) as never] });
    const counted = countFinishedSession(base, finished(200));
    expect(counted).toMatchObject({ playtimeMs: 61000, sessionCount: 3, lastCountedSession: 200 });
    expect(counted.sessions!.map((s) => s.startedAt)).toEqual([200, 100]);
    expect(countFinishedSession(counted, finished(200))).toBe(counted);
  });

  it.each([
    ['a running game', finished(300, { state: 'running' })],
    ['a checking game', finished(300, { state: 'checking' })],
    ['no start', finished(0)],
    ['a start past the last valid date', finished(8.64e15 + 1)],
    ['a start that is not a safe integer', finished(300.5)],
    ['a start equal to the last counted one', finished(100)],
    ['an earlier start', finished(50)],
    ['negative played time', finished(300, { playedMs: -1 })],
    ['fractional played time', finished(300, { playedMs: 0.5 })],
  ])('counts nothing for %s', (_name, status) => {
    const base = profile('a', { lastCountedSession: 100 });
    expect(countFinishedSession(base, status)).toBe(base);
  });

  it('counts an error exit and caps the counters', () => {
    const base = profile('a', { playtimeMs: Number.MAX_SAFE_INTEGER - 10, sessionCount: Number.MAX_SAFE_INTEGER, lastCountedSession: 'x' as never });
    const counted = countFinishedSession(base, finished(5, { state: 'error', exitCode: null, preparationMs: 'slow' }));
    expect(counted.playtimeMs).toBe(Number.MAX_SAFE_INTEGER);
    expect(counted.sessionCount).toBe(Number.MAX_SAFE_INTEGER);
    expect(counted.sessions).toEqual([{ startedAt: 5, playedMs: 60000, state: 'error', exitCode: null, preparationMs: null }]);
  });

  it('cleans malformed stored statistics while counting', () => {
    const base = profile('a', { playtimeMs: -5, sessionCount: 1.5, sessions: 'broken' as never });
    expect(countFinishedSession(base, finished(10))).toMatchObject({ playtimeMs: 60000, sessionCount: 1 });
  });
});

describe('profile ids', () => {
  const idRule = /^[A-Za-z0-9-]{1,64}$/;

  it('uses a random version-4 UUID', () => {
    const id = newProfileId();
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(newProfileId()).not.toBe(id);
  });

  it('falls back to time and a random fraction in base 36 without the generator', () => {
    vi.stubGlobal('crypto', {});
    try {
      const id = newProfileId();
      expect(id).toMatch(/^[0-9a-z]+-[0-9a-z]*$/);
      expect(id).toMatch(idRule);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('last instance', () => {
  const profiles = [profile('a'), profile('b')];

  it('starts on the remembered instance when it is still listed', () => {
    rememberLastInstance('b');
    expect(localStorage.getItem(lastInstanceKey)).toBe('b');
    expect(lastInstanceFor(profiles)).toBe('b');
  });

  it('starts on the first profile when the remembered one is gone or unreadable', () => {
    rememberLastInstance('gone');
    expect(lastInstanceFor(profiles)).toBe('a');
    expect(lastInstanceFor(profiles, failing)).toBe('a');
    expect(lastInstanceFor([])).toBe('');
  });

  it('ignores a failing write', () => {
    expect(() => rememberLastInstance('a', failing)).not.toThrow();
  });
});
