// How the instance list's filters and sorts hold up on a store of 500 instances.
// Run from frontend/: npx vitest bench --run bench/instances.bench.ts
// Each group has a reference (a plain copy and numeric sort of the same list), so the
// figures read as ratios measured in the same run on the same machine.

import { createElement } from 'react';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { bench, describe } from 'vitest';
import { InstanceList } from '../src/instances/InstanceList';
import { filterAndSortProfiles, libraryStats, versionOptions, type ProfileFilter } from '../src/instances/filters';
import type { StoredProfile } from '../src/shared/store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const loaders = ['Vanilla', 'Fabric', 'Quilt', 'Forge'];
const words = ['Survival', 'Kreatywny', 'Mody', 'Ąkwarium', 'Zamek', 'Fabryka', 'Wyspa', 'Świat'];

function makeProfiles(count: number): StoredProfile[] {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  return Array.from({ length: count }, (_, i) => ({
    id: `id-${i}`,
    name: `${words[i % words.length]} ${Math.floor(next() * 1000)}`,
    version: `1.2${i % 2}.${Math.floor(next() * 12)}`,
    loader: loaders[i % loaders.length],
    ram: 1 + (i % 16),
    favorite: next() < 0.2,
    lastPlayed: next() < 0.7 ? 1_700_000_000_000 + Math.floor(next() * 1e10) : undefined,
    playtimeMs: Math.floor(next() * 1e8),
    sessionCount: Math.floor(next() * 50),
  }));
}

const profiles = makeProfiles(500);
const all: ProfileFilter = { query: '', loader: '', version: '', favorites: false, sort: 'recent' };
const noop = () => undefined;

describe('500 instances: filter and sort', () => {
  bench('reference: copy and sort by a number', () => {
    profiles.slice().sort((a, b) => (b.playtimeMs ?? 0) - (a.playtimeMs ?? 0));
  });
  for (const sort of ['recent', 'name', 'time', 'favorites']) {
    bench(`sort "${sort}"`, () => {
      filterAndSortProfiles(profiles, { ...all, sort });
    });
  }
  bench('query " fabric " with favourites only, sort "name"', () => {
    filterAndSortProfiles(profiles, { ...all, query: ' fabric ', favorites: true, sort: 'name' });
  });
  bench('library counters and version options', () => {
    libraryStats(profiles);
    versionOptions(profiles);
  });
});

describe('500 instances: render the list', () => {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  let flip = false;
  const render = (list: StoredProfile[]) =>
    act(() =>
      root.render(
        createElement(InstanceList, {
          profiles: list,
          filtersActive: false,
          gameStatus: { state: 'idle' },
          onOpen: noop,
          onToggleFavourite: noop,
          onPlay: noop,
          onNewInstance: noop,
          onClearFilters: noop,
          navigateTo: noop,
        }),
      ),
    );
  bench('re-sort and re-render 500 rows', () => {
    flip = !flip;
    render(filterAndSortProfiles(profiles, { ...all, sort: flip ? 'name' : 'recent' }));
  });
});
