import { describe, expect, it, vi } from 'vitest';
import type { StoredProfile } from '../shared/store';
import type { VersionCatalog, VersionEntry } from '../shell/records';
import {
  buildRecord,
  defaultNewVersion,
  formRefusal,
  gameFilesQueueable,
  placeRecord,
  saveInstance,
  uniqueCopyName,
  type FormValues,
  type SaveEffects,
} from './instanceForm';

function entry(id: string, type = 'release'): VersionEntry {
  return { id, type, url: '', sha1: '', releaseTime: '' };
}

const catalog: VersionCatalog = {
  latest: { release: '1.21.4', snapshot: '25w01a' },
  versions: [entry('25w01a', 'snapshot'), entry('1.21.4'), entry('1.20.1'), entry('1.19.4')],
  fetchedAt: '',
};

function record(extra: Partial<StoredProfile> = {}): StoredProfile {
  return { id: 'r1', name: 'Survival', version: '1.21.4', loader: 'Fabric', ram: 4, ...extra };
}

const values = (extra: Partial<FormValues> = {}): FormValues => ({
  name: 'Nowa',
  version: '1.21.4',
  loader: 'Vanilla',
  ram: 4,
  icon: 'box',
  ...extra,
});

describe('unique copy names', () => {
  it('counts up past the names already taken, ignoring case', () => {
    expect(uniqueCopyName('Survival', ['Survival'], 'kopia')).toBe('Survival (kopia)');
    expect(uniqueCopyName('Survival', ['Survival', 'survival (KOPIA)'], 'kopia')).toBe('Survival (kopia 2)');
  });

  it('cuts a long name so the copy stays within 48 characters', () => {
    const long = 'ż'.repeat(48);
    const copy = uniqueCopyName(long, [long], 'kopia');
    expect(Array.from(copy)).toHaveLength(48);
    expect(copy.endsWith(' (kopia)')).toBe(true);
    expect(uniqueCopyName('a'.repeat(39) + '  long', ['x'], 'kopia')).toBe('a'.repeat(39) + ' (kopia)');
  });
});

describe('form refusals', () => {
  const base = { values: values(), record: null, confirmed: false, catalog, profiles: [record()] };

  it.each([
    ['a loader other than the three', { values: values({ loader: 'Forge' }) }, 'Wybierz Vanilla, Fabric lub Quilt. Dotychczasowe instancje pozostają na dysku.'],
    [
      "a modpack instance's loader change",
      { record: record({ fabricVersion: '0.16.0' }), values: values({ name: 'Survival', loader: 'Quilt' }), confirmed: true },
      'Paczka wymaga przypisanej wersji Minecrafta i Fabric. Utwórz osobną instancję.',
    ],
    ['a version change without the confirmation', { record: record(), values: values({ name: 'Survival', version: '1.20.1', loader: 'Fabric' }) }, 'Zamknij Minecrafta i potwierdź przed zmianą wersji lub modloadera.'],
    ['a blank name', { values: values({ name: '   ' }) }, 'Wpisz nazwę i wersję Minecrafta.'],
    ['a version outside the catalog', { values: values({ version: '1.21.99' }) }, 'Wybierz wersję z oficjalnego katalogu Mojang.'],
    ['a name taken in another case', { values: values({ name: ' SURVIVAL ' }) }, 'Instancja o tej nazwie już istnieje.'],
  ])('refuses %s', (_what, patch, message) => {
    expect(formRefusal({ ...base, ...patch })).toBe(message);
  });

  it('accepts renaming an instance to its own name in another case, and a RAM-only edit without confirmation', () => {
    expect(formRefusal({ ...base, record: record(), values: values({ name: 'SURVIVAL', loader: 'Fabric' }) })).toBeNull();
    expect(formRefusal({ ...base, record: record(), values: values({ name: 'Survival', loader: 'Fabric', ram: 9 }) })).toBeNull();
    expect(formRefusal({ ...base, catalog: null, values: values({ version: '1.21.99' }) })).toBeNull();
  });
});

describe('records', () => {
  it('keeps the play history and favourite of an edited record, and its pack loader only while unchanged', () => {
    const edited = record({ favorite: true, playtimeMs: 500, sessions: [], fabricVersion: '0.16.0', lastPlayed: 9 });
    const same = buildRecord(values({ name: ' Renamed ', version: '1.21.4 ', loader: 'Fabric' }), edited);
    expect(same).toMatchObject({ id: 'r1', name: 'Renamed', version: '1.21.4', favorite: true, playtimeMs: 500, fabricVersion: '0.16.0', example: false });
    const moved = buildRecord(values({ version: '1.20.1', loader: 'Fabric' }), edited);
    expect(moved.fabricVersion).toBeUndefined();
    expect(buildRecord(values(), null, () => 'new-id').id).toBe('new-id');
  });

  it('replaces an edited record in place with the history the store holds now', () => {
    const stored = [record({ id: 'a' }), record({ playtimeMs: 900, sessionCount: 3 }), 'unreadable'];
    const next = placeRecord(stored, buildRecord(values({ name: 'X' }), record({ playtimeMs: 1 })), true);
    expect(next).toHaveLength(3);
    expect(next[1]).toMatchObject({ id: 'r1', name: 'X', playtimeMs: 900, sessionCount: 3 });
    expect(next[2]).toBe('unreadable');
    expect(placeRecord(stored, record({ id: 'n' }), false)).toHaveLength(4);
  });

  it('opens a new form on the newest supported release and queues game files only for releases', () => {
    expect(defaultNewVersion(catalog)).toBe('1.21.4');
    expect(defaultNewVersion(null)).toBe('1.21.11');
    expect(gameFilesQueueable({ version: '1.20.1', loader: 'Quilt' }, catalog)).toBe(true);
    expect(gameFilesQueueable({ version: '1.19.4', loader: 'Vanilla' }, catalog)).toBe(false);
    expect(gameFilesQueueable({ version: '1.21.4', loader: 'Forge' }, catalog)).toBe(false);
    expect(gameFilesQueueable({ version: '1.21.5', loader: 'Vanilla' }, null)).toBe(true);
  });
});

describe('saving', () => {
  function effects(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
    const calls: [string, Record<string, unknown>][] = [];
    const done: string[] = [];
    const fx: SaveEffects = {
      invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
        calls.push([cmd, args]);
        const answer = answers[cmd];
        if (!answer) return null;
        return answer(args);
      }),
      errorText: (failure) => (failure instanceof Error ? failure.message : String(failure)),
      fetchDetails: async () => ({ id: '1.21.4', type: 'release', libraries: 1, javaMajor: 21, javaComponent: null, clientBytes: 1, sha1: '' }),
      store: (stored, editing) => done.push(`store ${stored.id} ${editing}`),
      setManualInstallVersion: (version) => done.push(`manual ${version}`),
      refreshQueue: () => done.push('refresh'),
      openDownloads: () => done.push('downloads'),
      openInstance: (stored) => done.push(`instance ${stored.id}`),
      toast: (text) => done.push(`toast ${text}`),
      setError: (text) => done.push(`error ${text}`),
    };
    return { fx, calls, done };
  }

  it('makes the backup first when the version changes, then prepares, stores and queues both jobs', async () => {
    const { fx, calls, done } = effects({});
    const edited = record();
    const next = { ...edited, version: '1.20.1' };
    expect(await saveInstance({ record: next, edited, catalog, gameFiles: true, java: true }, fx)).toBe(true);
    expect(calls.map(([cmd]) => cmd)).toEqual(['nolt_world_backup_create', 'nolt_prepare_instance', 'nolt_queue_submit', 'nolt_queue_submit']);
    expect(calls[0][1]).toEqual({ id: 'r1' });
    expect(calls[1][1]).toEqual({ profile: { id: 'r1', name: 'Survival', version: '1.20.1', loader: 'Fabric', ram: 4 } });
    expect(calls[2][1]).toEqual({ kind: 'java', version: '' });
    expect(calls[3][1]).toEqual({ kind: 'game-fabric', version: '1.20.1' });
    expect(done).toEqual(['store r1 true', 'manual 1.20.1', 'refresh', 'downloads', 'toast Instancja zapisana. Dodano zadanie do kolejki.']);
  });

  it('stores nothing when the backup or the prepare fails', async () => {
    const backup = effects({ nolt_world_backup_create: () => Promise.reject('Dysk pełny.') });
    const edited = record();
    expect(await saveInstance({ record: { ...edited, loader: 'Quilt' }, edited, catalog, gameFiles: false, java: false }, backup.fx)).toBe(false);
    expect(backup.calls.map(([cmd]) => cmd)).toEqual(['nolt_world_backup_create']);
    expect(backup.done).toEqual(['error Nie zmieniono wersji: kopia światów nie powiodła się. Dysk pełny.']);

    const prepare = effects({ nolt_prepare_instance: () => Promise.reject('Nieprawidłowe ustawienia instancji.') });
    expect(await saveInstance({ record: record({ ram: 8 }), edited, catalog, gameFiles: true, java: true }, prepare.fx)).toBe(false);
    expect(prepare.calls.map(([cmd]) => cmd)).toEqual(['nolt_prepare_instance']);
    expect(prepare.done).toEqual(['error Nie udało się przygotować folderu: Nieprawidłowe ustawienia instancji.']);
  });

  it('opens the instance page when nothing is queued, and reports queue failures in the toast', async () => {
    const quiet = effects({});
    await saveInstance({ record: record({ id: 'n1', loader: 'Vanilla' }), edited: null, catalog, gameFiles: false, java: false }, quiet.fx);
    expect(quiet.done).toEqual(['store n1 false', 'instance n1', 'toast Zapisano profil i przygotowano folder instancji.']);

    const refused = effects({ nolt_queue_submit: () => Promise.reject('Poczekaj na zakończenie kontroli instancji.') });
    await saveInstance({ record: record({ id: 'n2', version: '1.21.9' }), edited: null, catalog, gameFiles: true, java: true }, refused.fx);
    expect(refused.done).toEqual([
      'store n2 false',
      'instance n2',
      'toast Nie dodano Java: Brak zweryfikowanych metadanych wersji gry.',
    ]);
  });
});
