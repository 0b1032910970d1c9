// The instance form's pure steps: the values it opens with, the "(kopia)" names, the
// refusals before a save, the record a save stores, and the save itself with its
// backup, prepare, store and queue steps.

import { isSupportedGameVersion } from '../shared/gameVersion';
import { newProfileId, type StoredProfile } from '../shared/store';
import { translate } from '../shared/translate';
import { javaMajorToQueueVersion } from '../downloads/queue';
import type { CoreProfile, VersionCatalog, VersionDetails, VersionEntry } from '../shell/records';

export const formLoaders = ['Vanilla', 'Fabric', 'Quilt'] as const;
export const maxNameChars = 48;
const fallbackVersion = '1.21.11';

export interface FormValues {
  name: string;
  version: string;
  loader: string;
  ram: number;
  icon: string;
}

export function isFormLoader(loader: string): boolean {
  return (formLoaders as readonly string[]).includes(loader);
}

function chars(text: string): string[] {
  return Array.from(text);
}

/** The first free "name (kopia)", "name (kopia 2)", ...; never longer than 48 characters. */
export function uniqueCopyName(name: string, names: readonly string[], word: string): string {
  const taken = new Set(names.map((entry) => entry.toLowerCase()));
  let candidate = name;
  for (let i = 1; i <= names.length + 1; i += 1) {
    const suffix = ` (${word}${i > 1 ? ` ${i}` : ''})`;
    const room = Math.max(0, maxNameChars - chars(suffix).length);
    candidate = chars(name).slice(0, room).join('').trimEnd() + suffix;
    if (!taken.has(candidate.toLowerCase())) return candidate;
  }
  return candidate;
}

/** The version a new instance starts with: the newest supported release of the catalog. */
export function defaultNewVersion(catalog: VersionCatalog | null): string {
  const release = catalog?.versions.find((entry) => entry.type === 'release' && isSupportedGameVersion(entry.id));
  return release?.id ?? fallbackVersion;
}

export function catalogEntry(catalog: VersionCatalog | null, version: string): VersionEntry | undefined {
  return catalog?.versions.find((entry) => entry.id === version);
}

/** Game files can be queued for a supported release with one of the three loaders. */
export function gameFilesQueueable(values: Pick<FormValues, 'version' | 'loader'>, catalog: VersionCatalog | null): boolean {
  const version = values.version.trim();
  if (!isFormLoader(values.loader) || !isSupportedGameVersion(version)) return false;
  return catalog === null || catalogEntry(catalog, version)?.type === 'release';
}

/** True when an edit changes the version (trimmed) or the loader. */
export function changesVersionOrLoader(record: StoredProfile | null, values: Pick<FormValues, 'version' | 'loader'>): boolean {
  return record !== null && (values.version.trim() !== record.version || values.loader !== record.loader);
}

export function gameQueueKind(loader: string): string {
  if (loader === 'Fabric') return 'game-fabric';
  if (loader === 'Quilt') return 'game-quilt';
  return 'vanilla';
}

export function coreProfileOf(profile: CoreProfile): CoreProfile {
  return { id: profile.id, name: profile.name, version: profile.version, loader: profile.loader, ram: profile.ram };
}

export interface RefusalInput {
  values: FormValues;
  record: StoredProfile | null;
  confirmed: boolean;
  catalog: VersionCatalog | null;
  profiles: readonly StoredProfile[];
}

/** The first reason a save is refused, or null. */
export function formRefusal({ values, record, confirmed, catalog, profiles }: RefusalInput): string | null {
  const name = values.name.trim();
  const version = values.version.trim();
  const changing = changesVersionOrLoader(record, values);
  if (!isFormLoader(values.loader)) return 'Wybierz Vanilla, Fabric lub Quilt. Dotychczasowe instancje pozostają na dysku.';
  if (record && typeof record.fabricVersion === 'string' && changing) {
    return 'Paczka wymaga przypisanej wersji Minecrafta i Fabric. Utwórz osobną instancję.';
  }
  if (changing && !confirmed) return 'Zamknij Minecrafta i potwierdź przed zmianą wersji lub modloadera.';
  if (name === '' || version === '') return 'Wpisz nazwę i wersję Minecrafta.';
  if (catalog && !catalogEntry(catalog, version)) return 'Wybierz wersję z oficjalnego katalogu Mojang.';
  const lower = name.toLowerCase();
  if (profiles.some((profile) => profile.id !== record?.id && profile.name.toLowerCase() === lower)) {
    return 'Instancja o tej nazwie już istnieje.';
  }
  return null;
}

const playHistoryKeys = ['lastPlayed', 'launchHistory', 'playtimeMs', 'sessionCount', 'lastCountedSession', 'sessions'] as const;

function playHistoryOf(source: StoredProfile | undefined): Partial<StoredProfile> {
  const out: Partial<StoredProfile> = {};
  if (!source) return out;
  for (const key of playHistoryKeys) {
    if (source[key] !== undefined) (out as Record<string, unknown>)[key] = source[key];
  }
  if (source.favorite !== undefined) out.favorite = source.favorite;
  return out;
}

/** The record a save stores: the form values over the edited record's history. */
export function buildRecord(values: FormValues, record: StoredProfile | null, makeId: () => string = newProfileId): StoredProfile {
  const version = values.version.trim();
  const built: StoredProfile = {
    id: record?.id ?? makeId(),
    name: values.name.trim(),
    version,
    loader: values.loader,
    ram: values.ram,
    icon: values.icon,
    example: false,
    ...playHistoryOf(record ?? undefined),
  };
  if (record && typeof record.fabricVersion === 'string' && !changesVersionOrLoader(record, values)) {
    built.fabricVersion = record.fabricVersion;
  }
  return built;
}

/** The store's list with `record` in place of its old entry (history kept as stored now), or appended. */
export function placeRecord(instances: readonly unknown[], record: StoredProfile, editing: boolean): unknown[] {
  if (!editing) return [...instances, record];
  return instances.map((entry) => {
    if (typeof entry !== 'object' || entry === null || (entry as { id?: unknown }).id !== record.id) return entry;
    const current = entry as StoredProfile;
    const kept = { ...record, ...playHistoryOf(current) };
    if (current.favorite === undefined) delete kept.favorite;
    return kept;
  });
}

export interface SaveEffects {
  invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;
  errorText: (failure: unknown) => string;
  fetchDetails: (entry: VersionEntry) => Promise<VersionDetails>;
  /** Stores the record, closes the form, clears the details and the search, remembers the id. */
  store: (record: StoredProfile, editing: boolean) => void;
  setManualInstallVersion: (version: string) => void;
  refreshQueue: () => void;
  openDownloads: () => void;
  openInstance: (record: StoredProfile) => void;
  toast: (text: string) => void;
  setError: (text: string) => void;
}

export interface SaveInput {
  record: StoredProfile;
  edited: StoredProfile | null;
  catalog: VersionCatalog | null;
  gameFiles: boolean;
  java: boolean;
}

/** Runs the save from the backup call on; true when the record was stored. */
export async function saveInstance(input: SaveInput, effects: SaveEffects): Promise<boolean> {
  const { record, edited, catalog } = input;
  if (changesVersionOrLoader(edited, record)) {
    try {
      await effects.invoke('nolt_world_backup_create', { id: record.id });
    } catch (failure) {
      effects.setError(translate('Nie zmieniono wersji: kopia światów nie powiodła się. ') + effects.errorText(failure));
      return false;
    }
  }
  try {
    await effects.invoke('nolt_prepare_instance', { profile: coreProfileOf(record) });
  } catch (failure) {
    effects.setError(translate('Nie udało się przygotować folderu: ') + effects.errorText(failure));
    return false;
  }
  effects.store(record, edited !== null);

  const messages: string[] = [];
  let queued = false;
  if (input.java) {
    try {
      const entry = catalogEntry(catalog, record.version);
      if (!entry) throw new Error(translate('Brak zweryfikowanych metadanych wersji gry.'));
      const details = await effects.fetchDetails(entry);
      const major = details.javaMajor;
      const queueVersion = typeof major === 'number' ? javaMajorToQueueVersion(major) : null;
      if (queueVersion === null) {
        throw new Error(translate('Brak obsługi wymaganej wersji Java: ') + (typeof major === 'number' ? String(major) : '—'));
      }
      await effects.invoke('nolt_queue_submit', { kind: 'java', version: queueVersion });
      queued = true;
    } catch (failure) {
      messages.push(translate('Nie dodano Java: ') + effects.errorText(failure));
    }
  }
  if (input.gameFiles && gameFilesQueueable(record, catalog)) {
    try {
      effects.setManualInstallVersion(record.version);
      await effects.invoke('nolt_queue_submit', { kind: gameQueueKind(record.loader), version: record.version });
      queued = true;
    } catch (failure) {
      messages.push(translate('Instancja zapisana. Nie dodano zadania: ') + effects.errorText(failure));
    }
  }
  if (queued) {
    effects.refreshQueue();
    effects.openDownloads();
  } else {
    effects.openInstance(record);
  }
  if (messages.length > 0) effects.toast(messages.join(' · '));
  else if (queued) effects.toast(translate('Instancja zapisana. Dodano zadanie do kolejki.'));
  else effects.toast(translate('Zapisano profil i przygotowano folder instancji.'));
  return true;
}
