// The replies of the Modrinth commands as the discover views read them, and the fixed
// choice tables of the mod browser.

import type { SearchPage } from './catalogSearch';

export type LocalState = 'enabled' | 'disabled' | null;

export interface SearchHit {
  projectId: string;
  title: string;
  author: string;
  description: string;
  downloads: number;
  follows: number;
  iconUrl: string | null;
  categories: string[];
  loaders: string[];
  gameVersions: string[];
  updated: string;
  localState: LocalState;
}

export type ModSearchPage = SearchPage<SearchHit>;

/** One installable version of a project, newest first in its list. */
export interface ModVersionEntry {
  id: string;
  number: string;
  filename: string;
  bytes: number;
  published: string;
  required: number;
  incompatible: number;
}

export interface ModPlanItem {
  projectId: string;
  title: string;
  id: string;
  number: string;
  filename: string;
  bytes: number;
  reused: boolean;
}

export interface ModPlan {
  items: ModPlanItem[];
  downloadBytes: number;
  incompatible: number;
}

export interface InstalledModFile {
  filename: string;
  version: string;
  bytes: number;
  reused: boolean;
  required: number;
}

/** Sort choices in the order the list shows them. */
export const modSortChoices: readonly (readonly [value: string, label: string])[] = [
  ['auto', 'Automatycznie'],
  ['relevance', 'Trafność'],
  ['downloads', 'Najpopularniejsze'],
  ['follows', 'Najczęściej obserwowane'],
  ['updated', 'Ostatnio aktualizowane'],
  ['newest', 'Najnowsze'],
];

export const categoryLabels: Readonly<Record<string, string>> = {
  optimization: 'Optymalizacja',
  library: 'Biblioteki',
  adventure: 'Przygoda',
  decoration: 'Dekoracje',
  equipment: 'Ekwipunek',
  food: 'Jedzenie',
  'game-mechanics': 'Mechanika gry',
  magic: 'Magia',
  management: 'Zarządzanie',
  minigame: 'Minigry',
  mobs: 'Moby',
  social: 'Społeczność',
  storage: 'Magazynowanie',
  technology: 'Technologia',
  transportation: 'Transport',
  utility: 'Narzędzia',
};

/** The categories with a button of their own, after "all"; the rest sit in a list. */
export const quickCategories: readonly string[] = [
  'optimization',
  'utility',
  'decoration',
  'adventure',
  'library',
  'game-mechanics',
  'technology',
];

export const moreCategories: readonly string[] = Object.keys(categoryLabels).filter((value) => !quickCategories.includes(value));

const loaderNames: Readonly<Record<string, string>> = {
  fabric: 'Fabric',
  forge: 'Forge',
  neoforge: 'NeoForge',
  quilt: 'Quilt',
  babric: 'Babric',
  'legacy-fabric': 'Legacy Fabric',
  rift: 'Rift',
};

/** A project loader's display name; unknown names stay as they are. */
export function loaderName(value: string): string {
  return loaderNames[value] ?? value;
}
