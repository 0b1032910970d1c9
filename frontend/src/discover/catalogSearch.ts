// The debounced catalog search shared by the repository browsers: one search 350 ms
// after the last change of its inputs, never two at a time, stale answers dropped, and
// a relevance re-ranking that puts exact and leading title matches first.

import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../shared/invoke';
import { formatLocale } from '../shared/translate';

export const searchDebounceMs = 350;

/** The repository's search reply: one page of hits. */
export interface SearchPage<Hit> {
  hits: Hit[];
  total: number;
  offset: number;
  limit: number;
}

/** What the re-ranking reads of a hit. */
export interface TitledHit {
  title: string;
}

/** The sort the repository is asked for: "auto" is relevance with a query, downloads without. */
export function effectiveSort(sort: string, query: string): string {
  if (sort !== 'auto') return sort;
  return query.trim() === '' ? 'downloads' : 'relevance';
}

/** A stable sort by exact title, then title prefix, then title containing the query, then the rest. */
export function rerankHits<Hit extends TitledHit>(hits: readonly Hit[], query: string, locale: string = formatLocale): Hit[] {
  const wanted = query.toLocaleLowerCase(locale);
  const rank = (hit: Hit) => {
    const title = hit.title.toLocaleLowerCase(locale);
    if (title === wanted) return 0;
    if (title.startsWith(wanted)) return 1;
    if (title.includes(wanted)) return 2;
    return 3;
  };
  return hits
    .map((hit, index) => ({ hit, index, rank: rank(hit) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map((entry) => entry.hit);
}

/** The page the browsers show and how far paging may go. */
export const lastOffset = 300;

export function previousOffset(offset: number, limit: number): number {
  return Math.max(0, offset - limit);
}

/** Whether "next" must stay disabled: nothing more, or past the repository's paging bound. */
export function atLastPage(offset: number, limit: number, total: number): boolean {
  return offset + limit >= total || offset + limit > lastOffset;
}

export type CatalogFetch<Hit> = (query: string, offset: number, sort: string, category: string) => Promise<SearchPage<Hit>>;

export interface CatalogSearchOptions<Hit> {
  enabled: boolean;
  query: string;
  /** A sort value, or "auto". */
  sort: string;
  /** The category (or the resource kind) the fetch function passes on; "" for none. */
  category: string;
  offset: number;
  /** Keep it stable (useCallback): every new function starts a new search. */
  fetch: CatalogFetch<Hit>;
}

export interface CatalogSearch<Hit> {
  results: SearchPage<Hit> | null;
  /** For a view that changes its hits after an action (marking installed projects). */
  setResults: (update: (current: SearchPage<Hit> | null) => SearchPage<Hit> | null) => void;
  /** The trimmed query of the last successful search. */
  lastQuery: string;
  searching: boolean;
  /** The translated failure text of the last search, or "". */
  error: string;
  /** Searches again with the same inputs. */
  reload: () => void;
}

export function useCatalogSearch<Hit extends TitledHit>({
  enabled,
  query,
  sort,
  category,
  offset,
  fetch,
}: CatalogSearchOptions<Hit>): CatalogSearch<Hit> {
  const [results, setResults] = useState<SearchPage<Hit> | null>(null);
  const [lastQuery, setLastQuery] = useState('');
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState('');
  const [reloads, setReloads] = useState(0);
  const newest = useRef(0);
  // Settles when the search started last has settled, whatever its outcome.
  const previous = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    const run = ++newest.current;
    if (!enabled) {
      setResults(null);
      setSearching(false);
      return;
    }
    setSearching(true);
    setError('');
    const trimmed = query.trim();
    const asked = effectiveSort(sort, trimmed);
    let live = true;
    const current = () => live && run === newest.current;
    const timer = setTimeout(() => {
      const search = previous.current.then(async () => {
        if (!current()) return;
        try {
          const page = await fetch(trimmed, offset, asked, category);
          if (!current()) return;
          const hits = asked === 'relevance' && trimmed !== '' ? rerankHits(page.hits, trimmed) : page.hits;
          setResults({ ...page, hits });
          setLastQuery(trimmed);
        } catch (failure) {
          if (!current()) return;
          setError(errorText(failure));
          setResults(null);
        }
        setSearching(false);
      });
      previous.current = search.catch(() => undefined);
    }, searchDebounceMs);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [enabled, query, sort, category, offset, fetch, reloads]);

  const reload = useCallback(() => setReloads((count) => count + 1), []);
  return { results, setResults, lastQuery, searching, error, reload };
}
