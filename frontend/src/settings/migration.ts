// The data migration: all of the page's own stored data in one file, so that it can move
// between two installations whose web views keep separate storage. Everything read from a
// file or from storage is normalised field by field before it is used; anything that fails
// a rule stops the whole operation, and an import writes nothing until every check passed.

import { normaliseSessions, profileIcons, panoramas, type SessionRecord } from '../shared/store';

/** The stored keys that move, in the order they are read, written and serialised. */
export const migrationKeys = [
  'nolt.ui.v1',
  'nolt.skin.preview.v1',
  'nolt.skins.library.v1',
  'nolt.locale.v1',
  'nolt.last-instance.v1',
] as const;

export type MigrationKey = (typeof migrationKeys)[number];
const [storeKey, skinKey, libraryKey, localeKey, lastInstanceKey] = migrationKeys;

/** Normalised values: each present key holds the text to store under it. */
export type MigrationValues = Partial<Record<MigrationKey, string>>;

export const migrationProduct = 'NOLT local migration';
export const migrationFileName = 'nolt-migration.json';
export const beforeMigrationFileName = 'nolt-before-migration.json';

/** The cap on the chosen file's bytes, on its text and on each stored value, in characters. */
export const migrationSizeLimit = 5 * 1024 * 1024;
const maxProfiles = 1000;
const maxLibraryEntries = 20;
const maxLibraryNameLength = 40;
const maxSkinText = 90000;
const minSkinBytes = 33;
const maxSkinBytes = 65536;
const maxProfileNameCodePoints = 48;
const maxLaunchHistory = 100;

/** A failed check. The reason is for developers; users see one message per operation. */
export class MigrationError extends Error {
  override name = 'MigrationError';
}

function fail(reason: string): never {
  throw new MigrationError(reason);
}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

function isPositiveCount(value: unknown): value is number {
  return isCount(value) && value >= 1;
}

const reservedDeviceName = /^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/i;
const storageIdPattern = /^[A-Za-z0-9-]{1,64}$/;
const versionTextPattern = /^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$/;
const controlCharacter = /[\u0000-\u001f\u007f]/;
const accentPattern = /^#[0-9a-fA-F]{6}$/;
const loaders = ['Vanilla', 'Fabric', 'Quilt', 'Forge', 'NeoForge'];
const languages = ['pl', 'en', 'system'];

export function isStorageId(value: unknown): value is string {
  return typeof value === 'string' && storageIdPattern.test(value) && !reservedDeviceName.test(value);
}

function isVersionText(value: unknown): value is string {
  return typeof value === 'string' && versionTextPattern.test(value);
}

function isProfileName(value: unknown): value is string {
  return (
    typeof value === 'string' &&
    value.trim() !== '' &&
    [...value].length <= maxProfileNameCodePoints &&
    !controlCharacter.test(value)
  );
}

function isRam(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 16;
}

function parseJson(text: string): unknown {
  // A parse failure keeps the parser's own error.
  return JSON.parse(text);
}

/** One stored profile with only the fields that move, in their fixed order. */
export function normaliseProfile(value: unknown): JsonObject {
  if (!isObject(value)) fail('Invalid NOLT profile');
  const { id, name, version, loader, ram } = value;
  if (!isStorageId(id) || !isProfileName(name) || !isVersionText(version)) fail('Invalid NOLT profile');
  if (typeof loader !== 'string' || !loaders.includes(loader) || !isRam(ram)) fail('Invalid NOLT profile');
  const profile: JsonObject = { id, name, version, loader, ram, example: value.example === true };
  if (isVersionText(value.fabricVersion)) profile.fabricVersion = value.fabricVersion;
  if (profileIcons.some((icon) => icon === value.icon)) profile.icon = value.icon;
  for (const field of ['playtimeMs', 'sessionCount', 'lastCountedSession']) {
    if (isCount(value[field])) profile[field] = value[field];
  }
  if (value.favorite === true) profile.favorite = true;
  if (Array.isArray(value.sessions)) profile.sessions = normaliseSessions(value.sessions) satisfies SessionRecord[];
  if (isPositiveCount(value.lastPlayed)) profile.lastPlayed = value.lastPlayed;
  if (Array.isArray(value.launchHistory)) {
    profile.launchHistory = value.launchHistory.filter(isPositiveCount).slice(0, maxLaunchHistory);
  }
  return profile;
}

function normalisePreferences(value: JsonObject): JsonObject {
  const { accent, ram, compact, motion, panorama } = value;
  if (typeof accent !== 'string' || !accentPattern.test(accent) || !isRam(ram)) fail('Invalid preferences');
  if (typeof compact !== 'boolean' || typeof motion !== 'boolean') fail('Invalid preferences');
  if (!panoramas.some((word) => word === panorama)) fail('Invalid preferences');
  return { accent, ram, compact, motion, panorama };
}

interface NormalisedStore {
  instances: JsonObject[];
  preferences: JsonObject;
}

function normaliseStoreRecord(value: unknown): NormalisedStore {
  if (!isObject(value) || !isObject(value.preferences)) fail('Invalid NOLT migration file');
  if (!Array.isArray(value.instances) || value.instances.length > maxProfiles) fail('Invalid profiles');
  const instances = value.instances.map(normaliseProfile);
  const ids = new Set<string>();
  for (const profile of instances) {
    const id = (profile.id as string).toLowerCase();
    if (ids.has(id)) fail('Duplicate instance ID');
    ids.add(id);
  }
  return { instances, preferences: normalisePreferences(value.preferences) };
}

function base64Bytes(text: string): Uint8Array {
  // atob throws its own error for text that is not Base64.
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function word32(bytes: Uint8Array, at: number): number {
  return ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
}

const pngSignature = [137, 80, 78, 71, 13, 10, 26, 10];
const ihdr = 0x49484452;

/** A skin: a PNG of 64 × 32 or 64 × 64 pixels as Base64, and the slim arm flag. */
export function normaliseSkin(value: unknown): { png: string; slim: boolean } {
  if (!isObject(value) || typeof value.png !== 'string' || value.png.length > maxSkinText) fail('Invalid skin');
  const bytes = base64Bytes(value.png);
  if (bytes.length < minSkinBytes || bytes.length > maxSkinBytes) fail('Invalid skin');
  if (!pngSignature.every((byte, at) => bytes[at] === byte)) fail('Invalid skin');
  if (word32(bytes, 8) !== 13 || word32(bytes, 12) !== ihdr || word32(bytes, 16) !== 64) fail('Invalid skin');
  const height = word32(bytes, 20);
  if (height !== 32 && height !== 64) fail('Invalid skin');
  return { png: value.png, slim: value.slim === true && height === 64 };
}

function normaliseLibrary(value: unknown): JsonObject[] {
  if (!Array.isArray(value) || value.length > maxLibraryEntries) fail('Invalid skin library');
  const ids = new Set<string>();
  return value.map((entry: unknown) => {
    if (!isObject(entry) || !isStorageId(entry.id)) fail('Invalid skin entry');
    if (typeof entry.name !== 'string' || entry.name.length > maxLibraryNameLength) fail('Invalid skin entry');
    if (ids.has(entry.id)) fail('Duplicate skin ID');
    ids.add(entry.id);
    return { id: entry.id, name: entry.name, skin: normaliseSkin(entry.skin) };
  });
}

const normaliseByKey: Record<MigrationKey, (text: string) => string> = {
  [storeKey]: (text) => JSON.stringify(normaliseStoreRecord(parseJson(text))),
  [skinKey]: (text) => JSON.stringify(normaliseSkin(parseJson(text))),
  [libraryKey]: (text) => JSON.stringify(normaliseLibrary(parseJson(text))),
  [localeKey]: (text) => (languages.includes(text) ? text : fail('Invalid language')),
  [lastInstanceKey]: (text) => (isStorageId(text) ? text : fail('Invalid instance ID')),
};

/**
 * The migration keys of `values` that hold a value other than null or undefined, each
 * normalised, in key order. Other members are ignored. The first failing check throws.
 */
export function normaliseMigrationValues(values: Readonly<Record<string, unknown>>): MigrationValues {
  const result: MigrationValues = {};
  for (const key of migrationKeys) {
    const value = Object.hasOwn(values, key) ? values[key] : undefined;
    if (value === undefined || value === null) continue;
    if (typeof value !== 'string' || value.length > migrationSizeLimit) fail('Invalid migration value');
    result[key] = normaliseByKey[key](value);
  }
  return result;
}

/** The raw stored texts of the five keys; a missing key reads as null. */
export function readStoredValues(storage: Storage): Record<MigrationKey, string | null> {
  const raw = {} as Record<MigrationKey, string | null>;
  for (const key of migrationKeys) raw[key] = storage.getItem(key);
  return raw;
}

function serialise(values: MigrationValues): string {
  return JSON.stringify({ format: 1, product: migrationProduct, values });
}

/** The migration file of the stored data, compact. Throws when the stored data fail a rule. */
export function buildMigrationFile(storage: Storage): string {
  return serialise(normaliseMigrationValues(readStoredValues(storage)));
}

/** The normalised values of a migration file's text; throws on any fault. */
export function readMigrationFile(text: string): MigrationValues {
  if (text.length > migrationSizeLimit) fail('Migration too large');
  const file = parseJson(text);
  if (!isObject(file)) fail('Invalid NOLT migration file');
  if (file.format !== 1 || file.product !== migrationProduct) fail('Invalid migration format');
  if (!isObject(file.values)) fail('Invalid NOLT migration file');
  return normaliseMigrationValues(file.values);
}

function appendNew<T extends JsonObject>(current: T[], incoming: T[], idOf: (entry: T) => string): T[] {
  const known = new Set(current.map(idOf));
  return [...current, ...incoming.filter((entry) => !known.has(idOf(entry)))];
}

/**
 * The merge of normalised current values and normalised incoming values: the incoming
 * value of a key wins, except that profiles and library skins already present are kept and
 * only new ones are appended. The result is normalised again, so a merge over a limit fails.
 */
export function mergeMigrationValues(current: MigrationValues, incoming: MigrationValues): MigrationValues {
  const merged: MigrationValues = { ...current, ...incoming };
  const currentStore = current[storeKey];
  const incomingStore = incoming[storeKey];
  if (currentStore !== undefined && incomingStore !== undefined) {
    const mine = JSON.parse(currentStore) as NormalisedStore;
    const theirs = JSON.parse(incomingStore) as NormalisedStore;
    const lowerId = (profile: JsonObject) => String(profile.id).toLowerCase();
    merged[storeKey] = JSON.stringify({
      instances: appendNew(mine.instances, theirs.instances, lowerId),
      preferences: theirs.preferences,
    });
  }
  const currentLibrary = current[libraryKey];
  const incomingLibrary = incoming[libraryKey];
  if (currentLibrary !== undefined && incomingLibrary !== undefined) {
    const mine = JSON.parse(currentLibrary) as JsonObject[];
    const theirs = JSON.parse(incomingLibrary) as JsonObject[];
    merged[libraryKey] = JSON.stringify(appendNew(mine, theirs, (entry) => String(entry.id)));
  }
  return normaliseMigrationValues(merged);
}

/**
 * Merges `incoming` into the stored data. Only keys whose text changes are written, in key
 * order; when a write fails, the writes already made are undone in reverse order and the
 * failure is thrown. Current data that fail a rule stop the import before any write.
 * A successful import never removes a key.
 */
export function applyMigration(storage: Storage, incoming: MigrationValues): void {
  const before = readStoredValues(storage);
  const merged = mergeMigrationValues(normaliseMigrationValues(before), incoming);
  const written: MigrationKey[] = [];
  try {
    for (const key of migrationKeys) {
      const value = merged[key];
      if (value === undefined || value === before[key]) continue;
      written.push(key);
      storage.setItem(key, value);
    }
  } catch (failure) {
    undoWrites(storage, before, written);
    throw failure;
  }
}

function undoWrites(storage: Storage, before: Record<MigrationKey, string | null>, written: MigrationKey[]): void {
  // The failed key is undone too: a storage may have changed it before refusing.
  for (const key of [...written].reverse()) {
    try {
      const previous = before[key];
      if (previous === null) storage.removeItem(key);
      else storage.setItem(key, previous);
    } catch {
      // Keep undoing the others; the copy downloaded before the import holds this one.
    }
  }
}
