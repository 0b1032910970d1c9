// The local library of saved skins in the page's storage, newest first, and the names
// the editor gives its entries and exported files.

import { isSkinPng } from '../shell/activeSkin';
import type { SkinData } from '../shell/records';
import { translate } from '../shared/translate';

export const libraryKey = 'nolt.skins.library.v1';
export const libraryLimit = 20;
export const nameLimit = 40;

export interface LibraryEntry {
  id: string;
  name: string;
  skin: SkinData;
}

function readEntry(value: unknown): LibraryEntry | null {
  if (typeof value !== 'object' || value === null) return null;
  const { id, name, skin } = value as { id?: unknown; name?: unknown; skin?: unknown };
  if (typeof id !== 'string' || typeof name !== 'string' || name.length > nameLimit) return null;
  if (typeof skin !== 'object' || skin === null) return null;
  const { png, slim } = skin as { png?: unknown; slim?: unknown };
  return isSkinPng(png) ? { id, name, skin: { png, slim: slim === true } } : null;
}

/** The stored library: of the first 20 elements those that are valid entries; anything unreadable is empty. */
export function readLibrary(storage: Storage = window.localStorage): LibraryEntry[] {
  try {
    const value: unknown = JSON.parse(storage.getItem(libraryKey) ?? '[]');
    if (!Array.isArray(value)) return [];
    return value
      .slice(0, libraryLimit)
      .map(readEntry)
      .filter((entry): entry is LibraryEntry => entry !== null);
  } catch {
    return [];
  }
}

/** Stores the whole list; a failing write throws. */
export function writeLibrary(entries: readonly LibraryEntry[], storage: Storage = window.localStorage): void {
  storage.setItem(libraryKey, JSON.stringify(entries));
}

/** The list with `entry` first and no other entry of its id, or the refusal when it would be too long. */
export function withEntry(entries: readonly LibraryEntry[], entry: LibraryEntry): LibraryEntry[] | string {
  const next = [entry, ...entries.filter((other) => other.id !== entry.id)];
  if (next.length > libraryLimit) return translate('Biblioteka mieści 20 skinów. Usuń jeden przed dodaniem nowego.');
  return next;
}

/** A fresh entry id: a random UUID, or the time and random digits where the crypto interface lacks one. */
export function newEntryId(source: { randomUUID?: () => string } | undefined = globalThis.crypto): string {
  if (typeof source?.randomUUID === 'function') return source.randomUUID();
  return Date.now().toString(36) + Math.random().toString(36).slice(2);
}

export function sameSkin(a: SkinData | null | undefined, b: SkinData | null | undefined): boolean {
  return a !== null && a !== undefined && b !== null && b !== undefined && a.png === b.png && a.slim === b.slim;
}

/** The file name of an export: unusual characters become '_', ".png" follows. */
export function exportFileName(name: string): string {
  const safe = name.trim().replace(/[^\p{L}\p{N}_ -]/gu, '_');
  return `${safe === '' ? 'nolt-skin' : safe}.png`;
}

/** The editor's name for an imported file: without a final ".png", at most 40 characters. */
export function importedName(fileName: string): string {
  const name = fileName.replace(/\.png$/i, '').slice(0, nameLimit);
  return name === '' ? translate('Importowany skin') : name;
}
