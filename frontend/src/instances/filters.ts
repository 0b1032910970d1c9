// The instance list's filter model: search text, loader and version filters, favourites
// only and the sort order, with the library counters and the option lists built from the
// profiles. Sorting is stable, so profiles that tie keep the store's order.

import { storedCount, type StoredProfile } from '../shared/store';

export type SortOrder = 'recent' | 'name' | 'time' | 'favorites';
export const sortOrders: readonly SortOrder[] = ['recent', 'name', 'time', 'favorites'];

/** What the root keeps for the page load. */
export interface FilterState {
  query: string;
  loaderFilter: string;
  versionFilter: string;
  favoritesOnly: boolean;
  sortOrder: SortOrder;
}

export const initialFilterState: Readonly<FilterState> = Object.freeze({
  query: '',
  loaderFilter: '',
  versionFilter: '',
  favoritesOnly: false,
  sortOrder: 'recent',
});

/** The filter that `filterAndSortProfiles` applies. */
export interface ProfileFilter {
  query: string;
  loader: string;
  version: string;
  favorites: boolean;
  /** One of the sort orders; anything else sorts as "recent". */
  sort: string;
}

/** The list's filter on `page`: every field on "instances", the search text alone elsewhere. */
export function listFilterFor(page: string, state: FilterState): ProfileFilter {
  if (page === 'instances') {
    return {
      query: state.query,
      loader: state.loaderFilter,
      version: state.versionFilter,
      favorites: state.favoritesOnly,
      sort: state.sortOrder,
    };
  }
  return { query: state.query, loader: '', version: '', favorites: false, sort: 'recent' };
}

/** True when a filter narrows the list shown on `page`. */
export function filtersActive(page: string, state: FilterState): boolean {
  if (state.query.trim() !== '') return true;
  return page === 'instances' && (state.loaderFilter !== '' || state.versionFilter !== '' || state.favoritesOnly);
}

/** Every filter emptied; the sort order survives. */
export function clearFilters(state: FilterState): FilterState {
  return { ...state, query: '', loaderFilter: '', versionFilter: '', favoritesOnly: false };
}

let nameCollator: Intl.Collator | undefined;
let versionCollator: Intl.Collator | undefined;

// Both follow the web view's default locale, made once: a collator is far cheaper per
// comparison than localeCompare.
function names(): Intl.Collator {
  nameCollator ??= new Intl.Collator();
  return nameCollator;
}

function versions(): Intl.Collator {
  versionCollator ??= new Intl.Collator(undefined, { numeric: true });
  return versionCollator;
}

type Compare = (a: StoredProfile, b: StoredProfile) => number;

const byLastPlayed: Compare = (a, b) => storedCount(b.lastPlayed) - storedCount(a.lastPlayed);

const comparators: Record<SortOrder, Compare> = {
  recent: byLastPlayed,
  name: (a, b) => names().compare(a.name, b.name),
  time: (a, b) => storedCount(b.playtimeMs) - storedCount(a.playtimeMs) || byLastPlayed(a, b),
  favorites: (a, b) => Number(b.favorite === true) - Number(a.favorite === true) || byLastPlayed(a, b),
};

/** The profiles that pass `filter`, sorted; a new list. */
export function filterAndSortProfiles(profiles: readonly StoredProfile[], filter: ProfileFilter): StoredProfile[] {
  const query = filter.query.trim().toLowerCase();
  const kept = profiles.filter(
    (profile) =>
      (query === '' ||
        profile.name.toLowerCase().includes(query) ||
        profile.version.toLowerCase().includes(query) ||
        profile.loader.toLowerCase().includes(query)) &&
      (filter.loader === '' || profile.loader === filter.loader) &&
      (filter.version === '' || profile.version === filter.version) &&
      (!filter.favorites || profile.favorite === true),
  );
  const compare = sortOrders.includes(filter.sort as SortOrder) ? comparators[filter.sort as SortOrder] : byLastPlayed;
  // Array.prototype.sort is stable, so ties keep the store's order.
  return kept.sort(compare);
}

export interface LibraryStats {
  count: number;
  favorites: number;
  played: number;
  sessions: number;
}

function cappedSum(total: number, value: number): number {
  return Math.min(Number.MAX_SAFE_INTEGER, total + value);
}

export function libraryStats(profiles: readonly StoredProfile[]): LibraryStats {
  let favorites = 0;
  let played = 0;
  let sessions = 0;
  for (const profile of profiles) {
    if (profile.favorite === true) favorites += 1;
    played = cappedSum(played, storedCount(profile.playtimeMs));
    sessions = cappedSum(sessions, storedCount(profile.sessionCount));
  }
  return { count: profiles.length, favorites, played, sessions };
}

/** Distinct versions, newest first by numeric collation (1.21.10 before 1.21.9). */
export function versionOptions(profiles: readonly StoredProfile[]): string[] {
  return [...new Set(profiles.map((profile) => profile.version))].sort((a, b) => versions().compare(b, a));
}

/** Distinct loaders in ascending character-code order. */
export function loaderOptions(profiles: readonly StoredProfile[]): string[] {
  return [...new Set(profiles.map((profile) => profile.loader))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** The most recently played profile; on a tie the one earlier in the store; none if never played. */
export function lastPlayedProfile(profiles: readonly StoredProfile[]): StoredProfile | undefined {
  let best: StoredProfile | undefined;
  let bestTime = 0;
  for (const profile of profiles) {
    const time = profile.lastPlayed;
    if (typeof time === 'number' && Number.isSafeInteger(time) && time > bestTime) {
      best = profile;
      bestTime = time;
    }
  }
  return best;
}
