// Compatibility hints from the mod metadata report of an instance: possibly wrong
// loader, unrecognised metadata, duplicated ids, possibly missing or mismatched
// dependencies, declared incompatibilities and other declared game versions.
// Hints, never verdicts: the analysis changes nothing and blocks nothing.

/** One inspected JAR as `nolt_inspect_mod_metadata` reports it. */
export interface ModMetadata {
  file: string;
  loaders: string[];
  id: string | null;
  version: string | null;
  provides: string[];
  required: string[];
  breaks: string[];
  minecraft: string | null;
  nested: boolean;
  unreadable: boolean;
  name: string | null;
  requirements: Record<string, string[]>;
  nestedMods?: ModMetadata[];
  nestedIncomplete: boolean;
}

export interface ModMetadataReport {
  mods: ModMetadata[];
  skipped: number;
}

export type HintKind = 'loader' | 'unknown' | 'duplicate' | 'missing' | 'breaks' | 'minecraft' | 'version';

export interface CompatibilityHint {
  file: string;
  kind: HintKind;
  detail: string;
}

export const hintLabels: Record<HintKind, string> = {
  loader: 'Możliwy niewłaściwy modloader',
  unknown: 'Nie rozpoznano metadanych',
  duplicate: 'Powtórzony identyfikator',
  missing: 'Możliwa brakująca zależność',
  breaks: 'Zadeklarowana niezgodność',
  minecraft: 'Inna deklarowana wersja Minecrafta',
  version: 'Możliwa niezgodna wersja zależności',
};

const maxRecords = 192;
const maxHints = 512;
const maxNestedDepth = 3;
const maxRangeParts = 12;
const maxTokens = 12;

/** One to six groups of 1 to 8 digits joined by '.', as numbers; null for any other text. */
export function parseNumericVersion(text: string): number[] | null {
  if (!/^\d{1,8}(?:\.\d{1,8}){0,5}$/.test(text)) return null;
  return text.split('.').map(Number);
}

export type RangeResult = boolean | 'undecided';

function compareVersions(a: readonly number[], b: readonly number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const difference = (a[i] ?? 0) - (b[i] ?? 0);
    if (difference !== 0) return Math.sign(difference);
  }
  return 0;
}

const operators: Record<string, (order: number) => boolean> = {
  '>=': (order) => order >= 0,
  '<=': (order) => order <= 0,
  '>': (order) => order > 0,
  '<': (order) => order < 0,
  '=': (order) => order === 0,
};

/** Whether `version` satisfies `range`: true, false, or undecided where the range is beyond these rules. */
export function versionInRange(version: string, range: string): RangeResult {
  const trimmed = range.trim();
  if (trimmed === '*') return true;
  if (range.includes('||')) {
    const parts = range.split('||');
    if (parts.length > maxRangeParts || parts.some((part) => part.trim() === '')) return 'undecided';
    const results = parts.map((part) => versionInRange(version, part));
    if (results.includes(true)) return true;
    return results.includes('undecided') ? 'undecided' : false;
  }
  const numeric = parseNumericVersion(version);
  if (numeric === null) return 'undecided';
  const tokens = trimmed.split(/\s+/).filter((token) => token !== '');
  if (tokens.length === 0 || tokens.length > maxTokens) return 'undecided';
  let uncertain = false;
  for (const token of tokens) {
    const comparison = /^(>=|<=|>|<|=)?(\d+(?:\.\d+)*)$/.exec(token);
    if (comparison) {
      const bound = parseNumericVersion(comparison[2]);
      if (bound === null) {
        uncertain = true;
      } else if (!operators[comparison[1] ?? '='](compareVersions(numeric, bound))) {
        return false;
      }
      continue;
    }
    const wildcard = /^(\d+(?:\.\d+){0,4})\.[xX*]$/.exec(token);
    if (wildcard) {
      const prefix = parseNumericVersion(wildcard[1]);
      if (prefix === null) {
        uncertain = true;
      } else if (prefix.some((group, i) => numeric[i] !== group)) {
        return false;
      }
      continue;
    }
    uncertain = true;
  }
  return uncertain ? 'undecided' : true;
}

interface Flattened {
  record: ModMetadata;
  top: number;
  topLevel: boolean;
}

function flatten(mods: readonly ModMetadata[]): Flattened[] {
  const out: Flattened[] = [];
  const visit = (record: ModMetadata, top: number, depth: number) => {
    if (out.length >= maxRecords) return;
    out.push({ record, top, topLevel: depth === 0 });
    if (depth >= maxNestedDepth) return;
    for (const nested of record.nestedMods ?? []) visit(nested, top, depth + 1);
  };
  mods.forEach((record, index) => visit(record, index, 0));
  return out;
}

const loaderIds: Record<string, readonly string[]> = {
  Fabric: ['fabricloader'],
  Quilt: ['fabricloader', 'quilt_loader'],
  Forge: ['forge'],
  NeoForge: ['neoforge'],
};

function loaderHint(record: ModMetadata, loader: string): CompatibilityHint | null {
  if (record.loaders.length === 0 || record.loaders.includes(loader)) return null;
  const foreignButReadable =
    (loader === 'Quilt' && record.loaders.includes('Fabric')) || (loader === 'NeoForge' && record.loaders.includes('Forge'));
  return { file: record.file, kind: foreignButReadable ? 'unknown' : 'loader', detail: record.loaders.join(' / ') };
}

/** The hints of a report for an instance of `loader` and game `gameVersion`, at most 512. */
export function analyseModReport(report: ModMetadataReport, loader: string, gameVersion: string): CompatibilityHint[] {
  const records = flatten(report.mods);
  const incomplete =
    report.skipped > 0 ||
    records.some(({ record }) => record.unreadable || record.nestedIncomplete || (record.nested && record.nestedMods === undefined));

  const known = new Set<string>(['minecraft', 'java', ...(loaderIds[loader] ?? [])]);
  const versions = new Map<string, string[]>([['minecraft', [gameVersion]]]);
  const holders = new Map<string, Set<number>>();
  for (const { record, top } of records) {
    if (record.id !== null) {
      known.add(record.id);
      holders.set(record.id, (holders.get(record.id) ?? new Set()).add(top));
      if (record.version !== null) versions.set(record.id, [...(versions.get(record.id) ?? []), record.version]);
    }
    for (const id of record.provides) known.add(id);
  }

  const hints: CompatibilityHint[] = [];
  const add = (file: string, kind: HintKind, detail = '') => hints.push({ file, kind, detail });
  for (const { record, topLevel } of records) {
    if (record.unreadable || record.loaders.length === 0 || record.nestedIncomplete) add(record.file, 'unknown');
    const wrongLoader = loaderHint(record, loader);
    if (wrongLoader) hints.push(wrongLoader);
    if (topLevel && record.id !== null && (holders.get(record.id)?.size ?? 0) > 1) add(record.file, 'duplicate', record.id);
    for (const id of record.required) {
      if (!known.has(id)) {
        if (!incomplete) add(record.file, 'missing', id);
        continue;
      }
      const ranges = record.requirements[id] ?? [];
      const have = versions.get(id) ?? [];
      if (id !== 'minecraft' && have.length > 0 && ranges.length > 0 && have.every((v) => ranges.every((range) => versionInRange(v, range) === false))) {
        add(record.file, 'version', `${id} · ${ranges.join(' / ')}`);
      }
    }
    for (const id of record.breaks) {
      if (known.has(id) && id !== record.id) add(record.file, 'breaks', id);
    }
    const gameRanges = record.requirements.minecraft ?? [];
    if (gameRanges.length > 0) {
      if (gameRanges.every((range) => versionInRange(gameVersion, range) === false)) add(record.file, 'minecraft', gameRanges.join(' / '));
    } else if (record.minecraft !== null && /^\d+\.\d+(?:\.\d+)?$/.test(record.minecraft) && record.minecraft !== gameVersion) {
      add(record.file, 'minecraft', record.minecraft);
    }
  }
  return hints.slice(0, maxHints);
}
