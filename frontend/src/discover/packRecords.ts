// The replies of the modpack commands as the modpack browser reads them, its choice
// tables, and the rules it applies: which versions it can prepare, the proposed instance
// name and a fresh instance id.

import type { SearchPage } from './catalogSearch';
import type { SearchHit } from './modrinthRecords';

export type PackSearchPage = SearchPage<SearchHit>;

export interface PackVersion {
  id: string;
  number: string;
  name: string;
  bytes: number;
  gameVersions: string[];
  loaders: string[];
  published: string;
}

export interface PackPlan {
  name: string;
  game: string;
  fabricVersion: string;
  archiveSha: string;
  required: number;
  overrides: number;
  skippedOptional: number;
  skippedServer: number;
  downloadBytes: number;
  overrideBytes: number;
  files: string[];
}

export interface PackProgress {
  state: string;
  done: number;
  total: number;
  verifiedBytes: number;
  message: string;
}

/** Sort choices in the order the list shows them. */
export const packSortChoices: readonly (readonly [value: string, label: string])[] = [
  ['auto', 'Automatycznie'],
  ['downloads', 'Najpopularniejsze'],
  ['relevance', 'Trafność'],
  ['updated', 'Ostatnio aktualizowane'],
  ['newest', 'Najnowsze'],
];

/** The only loader the browser filters by and installs. */
export const packLoader = 'fabric';

const installableGame = /^1\.21(?:\.\d{1,3})?$/;

/** Only a Fabric version for a 1.21.x release can be prepared as a new instance. */
export function isEligiblePackVersion(version: Pick<PackVersion, 'loaders' | 'gameVersions'>): boolean {
  return version.loaders.includes(packLoader) && version.gameVersions.some((game) => installableGame.test(game));
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** Whether `name` (already trimmed) is free among the existing instance names, in any letter case. */
export function isFreeInstanceName(name: string, existing: readonly string[]): boolean {
  return !existing.some((other) => sameName(other, name));
}

/**
 * The plan's name cut to 44 characters; when an instance has that name, the first 40
 * characters and " 2", " 3", … until one is free. Characters are UTF-16 code units.
 */
export function proposedInstanceName(planName: string, existing: readonly string[]): string {
  const first = planName.slice(0, 44);
  if (isFreeInstanceName(first, existing)) return first;
  const stem = planName.slice(0, 40);
  for (let n = 2; ; n += 1) {
    const candidate = `${stem} ${n}`;
    if (isFreeInstanceName(candidate, existing)) return candidate;
  }
}

/** A random UUID, or where none is offered the time in base 36 and random base-36 digits. */
export function newInstanceId(random: () => number = Math.random, crypto: Partial<Crypto> | undefined = globalThis.crypto): string {
  if (typeof crypto?.randomUUID === 'function') return crypto.randomUUID();
  const digits = Array.from({ length: 10 }, () => Math.floor(random() * 36).toString(36)).join('');
  return `${Date.now().toString(36)}-${digits}`;
}
