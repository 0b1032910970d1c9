import { describe, expect, it, vi } from 'vitest';
import { loadProfileStore } from '../shared/store';
import {
  applyMigration,
  buildMigrationFile,
  mergeMigrationValues,
  migrationKeys,
  normaliseMigrationValues,
  readMigrationFile,
  type MigrationValues,
} from './migration';
import { importMigration, type MigrationEnvironment } from './migrationFlow';
import { MemoryStorage, skinPng } from './testStorage';

const preferences = { accent: '#FF8A24', ram: 6, compact: true, motion: false, panorama: 'evening' };

function profile(id: string, extra: Record<string, unknown> = {}) {
  return { id, name: `Świat ${id}`, version: '1.21.4', loader: 'Fabric', ram: 4, ...extra };
}

function storeText(instances: unknown[], prefs: Record<string, unknown> = preferences): string {
  return JSON.stringify({ instances, preferences: prefs });
}

function library(ids: string[]): string {
  return JSON.stringify(ids.map((id) => ({ id, name: id, skin: { png: skinPng(64), slim: false } })));
}

function fileWith(values: Record<string, unknown>, head: Record<string, unknown> = {}): string {
  return JSON.stringify({ format: 1, product: 'NOLT local migration', values, ...head });
}

const richStorage = () =>
  new MemoryStorage({
    'nolt.ui.v1': storeText([
      profile('alpha', {
        favorite: true,
        icon: 'cpu',
        playtimeMs: 3_600_000,
        sessionCount: 2,
        lastPlayed: 1_700_000_000_000,
        launchHistory: [1_700_000_000_000, -5, 'x', 1_690_000_000_000],
        sessions: [{ startedAt: 1_700_000_000_000, playedMs: 60_000, state: 'exited', exitCode: 0, preparationMs: 900 }],
        secretField: 'dropped',
      }),
      profile('Beta', { example: 'yes', fabricVersion: '0.16.9' }),
    ]),
    'nolt.skin.preview.v1': JSON.stringify({ png: skinPng(64), slim: true }),
    'nolt.skins.library.v1': library(['skin-1']),
    'nolt.locale.v1': 'en',
    'nolt.last-instance.v1': 'alpha',
  });

describe('migration file export', () => {
  it('writes an empty values object, without blanks, when nothing is stored', () => {
    expect(buildMigrationFile(new MemoryStorage())).toBe('{"format":1,"product":"NOLT local migration","values":{}}');
  });

  it('keeps only the known fields in their order and gives every profile `example`', () => {
    const values = JSON.parse(buildMigrationFile(richStorage())).values as Record<string, string>;
    expect(Object.keys(values)).toEqual([...migrationKeys]);
    const store = JSON.parse(values['nolt.ui.v1']);
    expect(Object.keys(store)).toEqual(['instances', 'preferences']);
    expect(Object.keys(store.preferences)).toEqual(['accent', 'ram', 'compact', 'motion', 'panorama']);
    const [alpha, beta] = store.instances;
    expect(Object.keys(alpha)).toEqual([
      'id', 'name', 'version', 'loader', 'ram', 'example', 'icon', 'playtimeMs', 'sessionCount', 'favorite',
      'sessions', 'lastPlayed', 'launchHistory',
    ]);
    expect(alpha.launchHistory).toEqual([1_700_000_000_000, 1_690_000_000_000]);
    expect(beta).toEqual({ ...profile('Beta'), example: false, fabricVersion: '0.16.9' });
    expect(values['nolt.locale.v1']).toBe('en');
  });

  it('refuses stored data that fail a rule', () => {
    const storage = new MemoryStorage({ 'nolt.ui.v1': storeText([profile('CON')]) });
    expect(() => buildMigrationFile(storage)).toThrow('Invalid NOLT profile');
  });
});

describe('reading a migration file', () => {
  const good = fileWith({ 'nolt.ui.v1': storeText([profile('one')]) });
  const cases: [string, string, string | RegExp][] = [
    ['text that is no JSON', 'not json', /JSON/],
    ['a truncated file', good.slice(0, good.length - 7), /JSON/],
    ['an empty file', '', /JSON/],
    ['a top-level array', '[]', 'Invalid NOLT migration file'],
    ['the format as a text', fileWith({}, { format: '1' }), 'Invalid migration format'],
    ['a newer format', fileWith({}, { format: 2 }), 'Invalid migration format'],
    ['another product', fileWith({}, { product: 'NOLT profiles' }), 'Invalid migration format'],
    ['values as an array', fileWith({}, { values: [] }), 'Invalid NOLT migration file'],
    ['a value that is no text', fileWith({ 'nolt.locale.v1': 5 }), 'Invalid migration value'],
    ['a text over 5 MiB', `${good}${' '.repeat(5 * 1024 * 1024)}`, 'Migration too large'],
    ['a store that is no JSON', fileWith({ 'nolt.ui.v1': '{"instances":' }), /JSON/],
    ['a store without preferences', fileWith({ 'nolt.ui.v1': '{"instances":[]}' }), 'Invalid NOLT migration file'],
    ['too many profiles', fileWith({ 'nolt.ui.v1': storeText(Array.from({ length: 1001 }, (_, i) => profile(`p${i}`))) }), 'Invalid profiles'],
    ['a reserved device name as id', fileWith({ 'nolt.ui.v1': storeText([profile('lpt1')]) }), 'Invalid NOLT profile'],
    ['a blank profile name', fileWith({ 'nolt.ui.v1': storeText([profile('a', { name: '  ' })]) }), 'Invalid NOLT profile'],
    ['a control character in a name', fileWith({ 'nolt.ui.v1': storeText([profile('a', { name: 'a\u0007' })]) }), 'Invalid NOLT profile'],
    ['a name of 49 code points', fileWith({ 'nolt.ui.v1': storeText([profile('a', { name: '😀'.repeat(49) })]) }), 'Invalid NOLT profile'],
    ['an unknown loader', fileWith({ 'nolt.ui.v1': storeText([profile('a', { loader: 'fabric' })]) }), 'Invalid NOLT profile'],
    ['RAM of 17', fileWith({ 'nolt.ui.v1': storeText([profile('a', { ram: 17 })]) }), 'Invalid NOLT profile'],
    ['ids equal in another case', fileWith({ 'nolt.ui.v1': storeText([profile('Same'), profile('same')]) }), 'Duplicate instance ID'],
    ['a short accent', fileWith({ 'nolt.ui.v1': storeText([], { ...preferences, accent: '#fff' }) }), 'Invalid preferences'],
    ['a skin 63 pixels wide', fileWith({ 'nolt.skin.preview.v1': JSON.stringify({ png: skinPng(64, 63) }) }), 'Invalid skin'],
    ['a skin 48 pixels high', fileWith({ 'nolt.skin.preview.v1': JSON.stringify({ png: skinPng(48) }) }), 'Invalid skin'],
    ['a skin that is no Base64', fileWith({ 'nolt.skin.preview.v1': JSON.stringify({ png: '@@@' }) }), /./],
    ['21 library entries', fileWith({ 'nolt.skins.library.v1': library(Array.from({ length: 21 }, (_, i) => `s${i}`)) }), 'Invalid skin library'],
    ['equal library ids', fileWith({ 'nolt.skins.library.v1': library(['a', 'a']) }), 'Duplicate skin ID'],
    ['library ids in two cases stay apart', fileWith({ 'nolt.skins.library.v1': library(['a', 'A']) }), ''],
    ['an unknown language', fileWith({ 'nolt.locale.v1': 'de' }), 'Invalid language'],
    ['a last instance with a slash', fileWith({ 'nolt.last-instance.v1': 'a/b' }), 'Invalid instance ID'],
  ];

  it.each(cases)('handles %s', (_, text, reason) => {
    if (reason === '') expect(() => readMigrationFile(text)).not.toThrow();
    else expect(() => readMigrationFile(text)).toThrow(reason);
  });

  it('refuses a stored value over 5 MiB', () => {
    expect(() => normaliseMigrationValues({ 'nolt.locale.v1': 'x'.repeat(5 * 1024 * 1024 + 1) })).toThrow(
      'Invalid migration value',
    );
  });

  it('keeps at most 20 of the first 100 sessions, newest first', () => {
    const sessions = Array.from({ length: 150 }, (_, i) => ({
      startedAt: 1_000 + i,
      playedMs: 10,
      state: 'exited',
    }));
    const values = readMigrationFile(fileWith({ 'nolt.ui.v1': storeText([profile('a', { sessions })]) }));
    const kept = JSON.parse(values['nolt.ui.v1']!).instances[0].sessions as { startedAt: number }[];
    expect(kept).toHaveLength(20);
    expect(kept[0].startedAt).toBe(1_099);
    expect(kept.every((session) => session.startedAt < 1_100)).toBe(true);
  });

  it('stores a slim 64 × 32 skin as not slim and accepts an empty library name', () => {
    const values = readMigrationFile(
      fileWith({
        'nolt.skin.preview.v1': JSON.stringify({ png: skinPng(32), slim: true }),
        'nolt.skins.library.v1': JSON.stringify([{ id: 'x', name: '', skin: { png: skinPng(64), slim: true } }]),
      }),
    );
    expect(JSON.parse(values['nolt.skin.preview.v1']!)).toEqual({ png: skinPng(32), slim: false });
    expect(JSON.parse(values['nolt.skins.library.v1']!)[0]).toMatchObject({ name: '', skin: { slim: true } });
  });

  it('ignores members that are not migration keys, and null values', () => {
    const values = readMigrationFile(fileWith({ other: 1, 'nolt.locale.v1': null, __proto__: 'x' }));
    expect(values).toEqual({});
  });
});

describe('merging and applying', () => {
  it('keeps existing profiles and skins, appends new ones and takes the incoming preferences', () => {
    const current = normaliseMigrationValues({
      'nolt.ui.v1': storeText([profile('Keep', { name: 'Mine' })]),
      'nolt.skins.library.v1': library(['a']),
      'nolt.locale.v1': 'pl',
    });
    const incoming = normaliseMigrationValues({
      'nolt.ui.v1': storeText([profile('keep', { name: 'Theirs' }), profile('new')], { ...preferences, ram: 12 }),
      'nolt.skins.library.v1': library(['a', 'b']),
    });
    const merged = mergeMigrationValues(current, incoming);
    const store = JSON.parse(merged['nolt.ui.v1']!);
    expect(store.instances.map((p: { id: string; name: string }) => `${p.id}:${p.name}`)).toEqual(['Keep:Mine', 'new:Świat new']);
    expect(store.preferences.ram).toBe(12);
    expect(JSON.parse(merged['nolt.skins.library.v1']!).map((e: { id: string }) => e.id)).toEqual(['a', 'b']);
    expect(merged['nolt.locale.v1']).toBe('pl');
  });

  it('writes only the keys that change and never removes one', () => {
    const storage = new MemoryStorage({ 'nolt.locale.v1': 'pl', 'nolt.last-instance.v1': 'abc' });
    applyMigration(storage, { 'nolt.locale.v1': 'pl', 'nolt.ui.v1': storeText([], preferences) } as MigrationValues);
    expect(storage.writes).toEqual(['nolt.ui.v1']);
    expect(storage.getItem('nolt.last-instance.v1')).toBe('abc');
  });

  it('undoes its writes when a later write fails, leaving storage exactly as it was', () => {
    const storage = new MemoryStorage({ 'nolt.ui.v1': storeText([profile('old')]), 'nolt.locale.v1': 'pl' });
    const before = storage.snapshot();
    storage.refuse.add('nolt.last-instance.v1');
    const incoming = readMigrationFile(
      fileWith({
        'nolt.ui.v1': storeText([profile('fresh')]),
        'nolt.skin.preview.v1': JSON.stringify({ png: skinPng(64) }),
        'nolt.locale.v1': 'en',
        'nolt.last-instance.v1': 'fresh',
      }),
    );
    expect(() => applyMigration(storage, incoming)).toThrow(DOMException);
    expect(storage.snapshot()).toEqual(before);
    expect(storage.writes.slice(-4)).toEqual(['-nolt.last-instance.v1', 'nolt.locale.v1', '-nolt.skin.preview.v1', 'nolt.ui.v1']);
  });

  it('fails before any write when the current data fail a rule or a merge goes over a limit', () => {
    const broken = new MemoryStorage({ 'nolt.ui.v1': '{broken' });
    expect(() => applyMigration(broken, { 'nolt.locale.v1': 'en' })).toThrow();
    expect(broken.writes).toEqual([]);

    const full = new MemoryStorage({ 'nolt.skins.library.v1': library(Array.from({ length: 15 }, (_, i) => `old${i}`)) });
    const incoming = readMigrationFile(fileWith({ 'nolt.skins.library.v1': library(Array.from({ length: 10 }, (_, i) => `new${i}`)) }));
    expect(() => applyMigration(full, incoming)).toThrow('Invalid skin library');
    expect(full.writes).toEqual([]);
  });
});

describe('import', () => {
  function environment(storage: MemoryStorage, answer = true) {
    const downloads: [string, string][] = [];
    const env: MigrationEnvironment = {
      storage: () => storage,
      confirm: vi.fn(() => answer),
      download: (text, name) => downloads.push([name, text]),
      reload: vi.fn(),
    };
    return { env, downloads };
  }

  it('round-trips: an export imported into empty storage gives the same store', async () => {
    const source = richStorage();
    const exported = buildMigrationFile(source);
    const target = new MemoryStorage();
    const { env, downloads } = environment(target);
    await expect(importMigration(new Blob([exported]), env)).resolves.toBe('imported');
    expect(downloads).toEqual([['nolt-before-migration.json', '{"format":1,"product":"NOLT local migration","values":{}}']]);
    expect(env.reload).toHaveBeenCalledOnce();
    expect(buildMigrationFile(target)).toBe(exported);
    const sourceStore = loadProfileStore(() => source);
    const targetStore = loadProfileStore(() => target);
    expect(targetStore.preferences).toEqual(sourceStore.preferences);
    expect(targetStore.instances).toEqual(JSON.parse(JSON.parse(exported).values['nolt.ui.v1']).instances);
  });

  it('offers the copy of the current data before writing, and writes nothing when the merge fails', async () => {
    const storage = new MemoryStorage({ 'nolt.skins.library.v1': library(Array.from({ length: 15 }, (_, i) => `old${i}`)) });
    const before = storage.snapshot();
    const { env, downloads } = environment(storage);
    const file = fileWith({ 'nolt.skins.library.v1': library(Array.from({ length: 10 }, (_, i) => `new${i}`)) });
    await expect(importMigration(new Blob([file]), env)).resolves.toBe('failed');
    expect(downloads.map(([name]) => name)).toEqual(['nolt-before-migration.json']);
    expect(storage.snapshot()).toEqual(before);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it.each([
    ['a damaged file', 'garbage{'],
    ['a truncated file', fileWith({ 'nolt.locale.v1': 'en' }).slice(0, 30)],
    ['a wrong version', fileWith({ 'nolt.locale.v1': 'en' }, { format: 3 })],
  ])('refuses %s before asking, leaving storage as it was', async (_, text) => {
    const storage = richStorage();
    const before = storage.snapshot();
    const { env, downloads } = environment(storage);
    await expect(importMigration(new Blob([text]), env)).resolves.toBe('failed');
    expect(env.confirm).not.toHaveBeenCalled();
    expect(downloads).toEqual([]);
    expect(storage.snapshot()).toEqual(before);
  });

  it('refuses a file over 5 MiB without reading it', async () => {
    const storage = new MemoryStorage();
    const { env } = environment(storage);
    const big = new Blob([new Uint8Array(5 * 1024 * 1024 + 1)]);
    const read = vi.spyOn(big, 'text');
    await expect(importMigration(big, env)).resolves.toBe('failed');
    expect(read).not.toHaveBeenCalled();
    expect(storage.writes).toEqual([]);
  });

  it('writes and downloads nothing when the user declines', async () => {
    const storage = richStorage();
    const { env, downloads } = environment(storage, false);
    await expect(importMigration(new Blob([fileWith({ 'nolt.locale.v1': 'pl' })]), env)).resolves.toBe('declined');
    expect(downloads).toEqual([]);
    expect(storage.writes).toEqual([]);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('switches the language only when the file carries one', async () => {
    const storage = new MemoryStorage({ 'nolt.locale.v1': 'pl' });
    await importMigration(new Blob([fileWith({ 'nolt.last-instance.v1': 'x1' })]), environment(storage).env);
    expect(storage.getItem('nolt.locale.v1')).toBe('pl');
    await importMigration(new Blob([fileWith({ 'nolt.locale.v1': 'en' })]), environment(storage).env);
    expect(storage.getItem('nolt.locale.v1')).toBe('en');
  });
});
