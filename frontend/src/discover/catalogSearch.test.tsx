import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type Mounted } from '../testing/render';
import {
  atLastPage,
  effectiveSort,
  previousOffset,
  rerankHits,
  useCatalogSearch,
  type CatalogFetch,
  type CatalogSearch,
  type CatalogSearchOptions,
  type SearchPage,
} from './catalogSearch';

interface Hit {
  title: string;
}

const page = (titles: string[], total = titles.length, offset = 0): SearchPage<Hit> => ({
  hits: titles.map((title) => ({ title })),
  total,
  offset,
  limit: 18,
});

describe('catalog search helpers', () => {
  it.each([
    ['auto', 'sodium', 'relevance'],
    ['auto', '  ', 'downloads'],
    ['auto', '', 'downloads'],
    ['follows', 'sodium', 'follows'],
    ['relevance', '', 'relevance'],
  ])('sort %s with query %j asks for %s', (sort, query, asked) => {
    expect(effectiveSort(sort, query)).toBe(asked);
  });

  it('ranks exact titles, then prefixes, then containing titles, keeping the order within a rank', () => {
    const hits = ['Lithium', 'Iris and Sodium', 'Sodium Extra', 'Sodium', 'Reese’s Sodium Options', 'Indium', 'SODIUM'].map((title) => ({ title }));
    expect(rerankHits(hits, 'sodium', 'pl').map((hit) => hit.title)).toEqual([
      'Sodium',
      'SODIUM',
      'Sodium Extra',
      'Iris and Sodium',
      'Reese’s Sodium Options',
      'Lithium',
      'Indium',
    ]);
  });

  it.each([
    [0, 18, 5000, 0, false],
    [270, 18, 5000, 252, false],
    [288, 18, 5000, 270, true],
    [18, 18, 36, 0, true],
    [0, 18, 18, 0, true],
    [0, 18, 19, 0, false],
    [10, 18, 5000, 0, false],
  ])('offset %i limit %i total %i: previous %i, last page %s', (offset, limit, total, previous, last) => {
    expect(previousOffset(offset, limit)).toBe(previous);
    expect(atLastPage(offset, limit, total)).toBe(last);
  });
});

let mounted: Mounted | undefined;
let search: CatalogSearch<Hit>;

function Probe(props: CatalogSearchOptions<Hit>) {
  search = useCatalogSearch(props);
  return null;
}

function start(options: Partial<CatalogSearchOptions<Hit>> & { fetch: CatalogFetch<Hit> }) {
  let props: CatalogSearchOptions<Hit> = { enabled: true, query: '', sort: 'auto', category: '', offset: 0, ...options };
  mounted = mount(<Probe {...props} />);
  return (patch: Partial<CatalogSearchOptions<Hit>>) => {
    props = { ...props, ...patch };
    mounted!.rerender(<Probe {...props} />);
  };
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** A fetch whose answers the test releases one by one. */
function heldFetch() {
  const pending: { args: unknown[]; resolve: (page: SearchPage<Hit>) => void; reject: (error: unknown) => void }[] = [];
  let running = 0;
  let overlapped = false;
  const fetch = vi.fn(
    (...args: unknown[]) =>
      new Promise<SearchPage<Hit>>((resolve, reject) => {
        running += 1;
        if (running > 1) overlapped = true;
        const done = () => (running -= 1);
        pending.push({
          args,
          resolve: (value) => {
            done();
            resolve(value);
          },
          reject: (error) => {
            done();
            reject(error);
          },
        });
      }),
  );
  return { fetch: fetch as unknown as CatalogFetch<Hit>, calls: fetch, pending, overlapped: () => overlapped };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

describe('useCatalogSearch', () => {
  it('searches once, 350 ms after the last keystroke, with relevance and the re-ranked hits', async () => {
    const held = heldFetch();
    const change = start({ fetch: held.fetch, query: '' });
    for (const text of ['s', 'so', 'sod', 'sodi', 'sodiu', 'sodium ']) {
      change({ query: text });
      await advance(100);
    }
    expect(held.calls).not.toHaveBeenCalled();
    expect(search.searching).toBe(true);
    await advance(249);
    expect(held.calls).not.toHaveBeenCalled();
    await advance(1);
    expect(held.calls).toHaveBeenCalledTimes(1);
    expect(held.pending[0].args).toEqual(['sodium', 0, 'relevance', '']);
    await act(async () => held.pending[0].resolve(page(['Better Sodium Menu', 'Sodium Extra', 'Sodium'])));
    expect(search.results!.hits.map((hit) => hit.title)).toEqual(['Sodium', 'Sodium Extra', 'Better Sodium Menu']);
    expect(search.lastQuery).toBe('sodium');
    expect(search.searching).toBe(false);
  });

  it('asks for downloads without a query and keeps the repository order', async () => {
    const held = heldFetch();
    start({ fetch: held.fetch });
    await advance(350);
    expect(held.pending[0].args).toEqual(['', 0, 'downloads', '']);
    await act(async () => held.pending[0].resolve(page(['B', 'A'])));
    expect(search.results!.hits.map((hit) => hit.title)).toEqual(['B', 'A']);
  });

  it('never starts a search before the previous one has settled, and drops the stale answer', async () => {
    const held = heldFetch();
    const change = start({ fetch: held.fetch, query: 'iris' });
    await advance(350);
    expect(held.calls).toHaveBeenCalledTimes(1);
    change({ offset: 18 });
    await advance(1000);
    // The first search still runs: the second waits for it.
    expect(held.calls).toHaveBeenCalledTimes(1);
    await act(async () => held.pending[0].resolve(page(['Stale'])));
    expect(search.results).toBeNull();
    expect(search.searching).toBe(true);
    expect(held.calls).toHaveBeenCalledTimes(2);
    expect(held.pending[1].args).toEqual(['iris', 18, 'relevance', '']);
    await act(async () => held.pending[1].resolve(page(['Iris'], 40, 18)));
    expect(search.results!.offset).toBe(18);
    expect(held.overlapped()).toBe(false);
  });

  it('skips a superseded search that had not reached the repository yet', async () => {
    const held = heldFetch();
    const change = start({ fetch: held.fetch, query: 'a' });
    await advance(350);
    change({ category: 'magic' });
    await advance(350);
    change({ category: 'storage' });
    await advance(350);
    await act(async () => held.pending[0].resolve(page(['A'])));
    // Only the newest of the two waiting searches runs.
    expect(held.calls).toHaveBeenCalledTimes(2);
    expect(held.pending[1].args).toEqual(['a', 0, 'relevance', 'storage']);
  });

  it('shows a failure as its text without results, and searches again on reload', async () => {
    const held = heldFetch();
    start({ fetch: held.fetch, query: 'x' });
    await advance(350);
    await act(async () => held.pending[0].resolve(page(['X'])));
    act(() => search.reload());
    expect(search.searching).toBe(true);
    await advance(350);
    await act(async () => held.pending[1].reject('Modrinth: HTTP 503.'));
    expect(search.error).toBe('Modrinth: HTTP 503.');
    expect(search.results).toBeNull();
    expect(search.searching).toBe(false);
    act(() => search.reload());
    expect(search.error).toBe('');
    await advance(350);
    expect(held.calls).toHaveBeenCalledTimes(3);
  });

  it('does nothing while disabled and forgets its results when disabled', async () => {
    const held = heldFetch();
    const change = start({ fetch: held.fetch, enabled: false });
    await advance(1000);
    expect(held.calls).not.toHaveBeenCalled();
    expect(search.searching).toBe(false);
    change({ enabled: true });
    await advance(350);
    await act(async () => held.pending[0].resolve(page(['A'])));
    expect(search.results).not.toBeNull();
    change({ enabled: false });
    expect(search.results).toBeNull();
    expect(search.searching).toBe(false);
  });

  it('changes nothing once the view is gone', async () => {
    const held = heldFetch();
    start({ fetch: held.fetch, query: 'a' });
    await advance(350);
    const before = search;
    mounted!.unmount();
    mounted = undefined;
    await act(async () => held.pending[0].resolve(page(['A'])));
    expect(search).toBe(before);
  });

  it('lets the view change the shown hits', async () => {
    const held = heldFetch();
    start({ fetch: held.fetch });
    await advance(350);
    await act(async () => held.pending[0].resolve(page(['A', 'B'])));
    act(() => search.setResults((current) => current && { ...current, hits: current.hits.slice(1) }));
    expect(search.results!.hits).toEqual([{ title: 'B' }]);
  });
});
