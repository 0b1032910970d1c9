// Instance settings found in a chosen JSON file: the page's own profile export, a Prism
// or MultiMC `mmc-pack.json`, or the vanilla launcher's `launcher_profiles.json`. Only
// the name, version, loader and RAM are taken.

export const importByteCap = 1_048_576;
export const maxImportCandidates = 100;
export const importLoaders = ['Vanilla', 'Fabric', 'Forge', 'NeoForge', 'Quilt'] as const;
export const offeredImportLoaders = ['Vanilla', 'Fabric', 'Quilt'];

export interface ImportCandidate {
  name: string;
  version: string;
  loader: string;
  ram: number;
}

const mmcLoaders: Record<string, string> = {
  'net.fabricmc.fabric-loader': 'Fabric',
  'net.minecraftforge': 'Forge',
  'net.neoforged': 'NeoForge',
  'org.quiltmc.quilt-loader': 'Quilt',
};

const versionPattern = /^[A-Za-z0-9][A-Za-z0-9_.-]*$/;
const releaseNumber = /^\d+\.\d+(\.\d+)?$/;
// U+0000 to U+001F and U+007F.
const controlCharacter = /[\u0000-\u001f\u007f]/;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function makeImportCandidate(name: unknown, version: unknown, loader: unknown, ram: unknown): ImportCandidate | null {
  if (typeof name !== 'string' || typeof version !== 'string' || typeof loader !== 'string') return null;
  const trimmed = name.trim();
  if (trimmed === '' || Array.from(name).length > 48 || controlCharacter.test(name)) return null;
  if (Array.from(version).length > 64 || !versionPattern.test(version)) return null;
  if (!(importLoaders as readonly string[]).includes(loader)) return null;
  const memory = typeof ram === 'number' && Number.isInteger(ram) && ram >= 1 && ram <= 16 ? ram : 4;
  return { name: trimmed, version, loader, ram: memory };
}

function fromExport(instances: unknown[]): (ImportCandidate | null)[] {
  return instances
    .slice(0, maxImportCandidates)
    .map((entry) => (isObject(entry) ? makeImportCandidate(entry.name, entry.version, entry.loader, entry.ram) : null));
}

function fromMmcPack(components: unknown[]): (ImportCandidate | null)[] {
  const objects = components.filter(isObject);
  const game = objects.filter((component) => component.uid === 'net.minecraft');
  const loaders = objects.filter((component) => typeof component.uid === 'string' && component.uid in mmcLoaders);
  if (game.length !== 1 || loaders.length > 1) return [];
  const loader = loaders.length === 1 ? mmcLoaders[loaders[0].uid as string] : 'Vanilla';
  return [makeImportCandidate('Prism / MultiMC', game[0].version, loader, 4)];
}

function fromLauncherProfiles(profiles: Record<string, unknown>): (ImportCandidate | null)[] {
  return Object.values(profiles)
    .slice(0, maxImportCandidates)
    .map((entry) =>
      isObject(entry) && typeof entry.lastVersionId === 'string' && releaseNumber.test(entry.lastVersionId)
        ? makeImportCandidate(entry.name, entry.lastVersionId, 'Vanilla', 4)
        : null,
    );
}

/** The candidates of the first source the value matches, at most 100. */
export function readImportCandidates(value: unknown): ImportCandidate[] {
  if (!isObject(value)) return [];
  let entries: (ImportCandidate | null)[] = [];
  if (Array.isArray(value.instances)) entries = fromExport(value.instances);
  else if (Array.isArray(value.components) && value.components.length <= 64) entries = fromMmcPack(value.components);
  else if (isObject(value.profiles)) entries = fromLauncherProfiles(value.profiles);
  return entries.filter((entry): entry is ImportCandidate => entry !== null).slice(0, maxImportCandidates);
}

/** What a chosen file offers, or the card's error. */
export async function readImportFile(file: Blob): Promise<ImportCandidate[] | string> {
  const invalid = 'Nieprawidłowy plik JSON lub przekroczony limit 1 MiB.';
  if (file.size > importByteCap) return invalid;
  let value: unknown;
  try {
    value = JSON.parse(await file.text());
  } catch {
    return invalid;
  }
  const offered = readImportCandidates(value).filter((entry) => offeredImportLoaders.includes(entry.loader));
  return offered.length > 0 ? offered : 'Brak obsługiwanych profili w tym pliku.';
}
