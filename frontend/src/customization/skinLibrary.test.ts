import { describe, expect, it } from 'vitest';
import { exportFileName, importedName, libraryKey, newEntryId, readLibrary, withEntry, writeLibrary, type LibraryEntry } from './skinLibrary';

/** The smallest texts the skin rule accepts: a PNG signature and an IHDR of 64 × `height`. */
function png(height: number): string {
  return Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 64, 0, 0, 0, height, 8, 6, 0, 0, 0, 0, 0, 0, 0]).toString(
    'base64',
  );
}

const entry = (id: string, patch: Partial<LibraryEntry> = {}): LibraryEntry => ({ id, name: `Skin ${id}`, skin: { png: png(64), slim: false }, ...patch });

function storageWith(value: string | null): Storage {
  const storage = window.localStorage;
  storage.clear();
  if (value !== null) storage.setItem(libraryKey, value);
  return storage;
}

describe('skin library', () => {
  it('loads the first 20 of 25 valid entries', () => {
    const stored = Array.from({ length: 25 }, (_, i) => entry(`e${i}`));
    const library = readLibrary(storageWith(JSON.stringify(stored)));
    expect(library.map((item) => item.id)).toEqual(stored.slice(0, 20).map((item) => item.id));
  });

  it.each<[string, unknown]>([
    ['a 41-character name', { id: 'x', name: 'n'.repeat(41), skin: { png: png(64), slim: false } }],
    ['a 64×48 PNG', { id: 'x', name: 'x', skin: { png: png(48), slim: false } }],
    ['a number as id', { id: 7, name: 'x', skin: { png: png(64), slim: false } }],
    ['no skin', { id: 'x', name: 'x' }],
    ['text that is no PNG', { id: 'x', name: 'x', skin: { png: 'aGVsbG8=', slim: false } }],
  ])('drops an entry with %s and keeps the others', (_, bad) => {
    const library = readLibrary(storageWith(JSON.stringify([entry('a'), bad, entry('b', { name: 'n'.repeat(40) })])));
    expect(library.map((item) => item.id)).toEqual(['a', 'b']);
  });

  it('counts slim only when it is exactly true, and keeps 64×32 skins', () => {
    const library = readLibrary(
      storageWith(JSON.stringify([entry('a', { skin: { png: png(32), slim: 'yes' as never } }), entry('b', { skin: { png: png(64), slim: true } })])),
    );
    expect(library.map((item) => item.skin.slim)).toEqual([false, true]);
  });

  it.each([null, 'not json', '{"id":"a"}', '"text"'])('reads %j as an empty library', (stored) => {
    expect(readLibrary(storageWith(stored))).toEqual([]);
  });

  it('puts a saved entry first and replaces the entry of its id', () => {
    const list = [entry('a'), entry('b'), entry('c')];
    expect((withEntry(list, entry('b', { name: 'Nowa' })) as LibraryEntry[]).map((item) => [item.id, item.name])).toEqual([
      ['b', 'Nowa'],
      ['a', 'Skin a'],
      ['c', 'Skin c'],
    ]);
  });

  it('refuses a 21st entry and the caller then writes nothing', () => {
    const full = Array.from({ length: 20 }, (_, i) => entry(`e${i}`));
    const storage = storageWith(JSON.stringify(full));
    expect(withEntry(full, entry('new'))).toBe('Biblioteka mieści 20 skinów. Usuń jeden przed dodaniem nowego.');
    expect((withEntry(full, entry('e5')) as LibraryEntry[])).toHaveLength(20);
    expect(readLibrary(storage)).toHaveLength(20);
  });

  it('writes the whole list as JSON', () => {
    const storage = storageWith(null);
    writeLibrary([entry('a')], storage);
    expect(JSON.parse(storage.getItem(libraryKey)!)).toEqual([entry('a')]);
  });
});

describe('names', () => {
  it.each([
    ['Mój skin', 'Mój skin.png'],
    ['a/b:c', 'a_b_c.png'],
    ['  zbroja-2_x  ', 'zbroja-2_x.png'],
    ['   ', 'nolt-skin.png'],
    ['ő.ä', 'ő_ä.png'],
  ])('exports %j as %j', (name, file) => {
    expect(exportFileName(name)).toBe(file);
  });

  it.each([
    ['steve.png', 'steve'],
    ['STEVE.PNG', 'STEVE'],
    ['archive.png.png', 'archive.png'],
    ['.png', 'Importowany skin'],
    [`${'x'.repeat(45)}.png`, 'x'.repeat(40)],
  ])('names an imported file %j %j', (file, name) => {
    expect(importedName(file)).toBe(name);
  });

  it('makes ids from the crypto interface, or from the time and random digits without it', () => {
    expect(newEntryId({ randomUUID: () => 'uuid-1' })).toBe('uuid-1');
    const fallback = newEntryId({});
    expect(fallback).toMatch(/^[0-9a-z]{9,}$/);
    expect(newEntryId({})).not.toBe(fallback);
  });
});
