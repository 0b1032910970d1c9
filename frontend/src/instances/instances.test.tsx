import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StoredProfile } from '../shared/store';
import { mount, type Mounted } from '../testing/render';
import {
  clearFilters,
  filterAndSortProfiles,
  filtersActive,
  initialFilterState,
  lastPlayedProfile,
  libraryStats,
  listFilterFor,
  loaderOptions,
  versionOptions,
  type FilterState,
  type ProfileFilter,
} from './filters';
import { InstanceList, type InstanceListProps } from './InstanceList';

function profile(id: string, extra: Partial<StoredProfile> = {}): StoredProfile {
  return { id, name: `Name ${id}`, version: '1.21.4', loader: 'Vanilla', ram: 4, ...extra };
}

const all: ProfileFilter = { query: '', loader: '', version: '', favorites: false, sort: 'recent' };
const ids = (list: StoredProfile[]) => list.map((entry) => entry.id);

describe('filtering and sorting', () => {
  const profiles = [
    profile('v1', { name: 'Survival', lastPlayed: 300, playtimeMs: 10 }),
    profile('f1', { name: 'Mody', loader: 'Fabric', version: '1.20.1', favorite: true, lastPlayed: 100 }),
    profile('q1', { name: 'Ąkwarium', loader: 'Quilt', version: '1.21.10', playtimeMs: 500 }),
    profile('f2', { name: 'Fabryka', loader: 'Fabric', version: '1.21.9', lastPlayed: 200, playtimeMs: 500 }),
  ];

  it('matches a trimmed, case-blind query against name, version and loader', () => {
    expect(ids(filterAndSortProfiles(profiles, { ...all, query: '  FABRIC ' }))).toEqual(['f2', 'f1']);
    expect(ids(filterAndSortProfiles(profiles, { ...all, query: '1.21.1' }))).toEqual(['q1']);
  });

  it('applies the loader, version and favourites filters exactly', () => {
    expect(ids(filterAndSortProfiles(profiles, { ...all, loader: 'Fabric' }))).toEqual(['f2', 'f1']);
    expect(ids(filterAndSortProfiles(profiles, { ...all, loader: 'fabric' }))).toEqual([]);
    expect(ids(filterAndSortProfiles(profiles, { ...all, version: '1.20.1' }))).toEqual(['f1']);
    expect(ids(filterAndSortProfiles(profiles, { ...all, favorites: true }))).toEqual(['f1']);
  });

  it.each([
    ['recent', ['v1', 'f2', 'f1', 'q1']],
    ['unknown', ['v1', 'f2', 'f1', 'q1']],
    ['time', ['f2', 'q1', 'v1', 'f1']],
    ['favorites', ['f1', 'v1', 'f2', 'q1']],
  ])('sorts by %s', (sort, expected) => {
    expect(ids(filterAndSortProfiles(profiles, { ...all, sort }))).toEqual(expected);
  });

  it('sorts names by the locale collation and keeps ties in store order', () => {
    expect(ids(filterAndSortProfiles(profiles, { ...all, sort: 'name' }))).toEqual(['q1', 'f2', 'f1', 'v1']);
    const unplayed = [profile('x'), profile('y'), profile('z')];
    expect(ids(filterAndSortProfiles(unplayed, { ...all, sort: 'time' }))).toEqual(['x', 'y', 'z']);
    expect(ids(filterAndSortProfiles(unplayed, all))).toEqual(['x', 'y', 'z']);
  });

  it('leaves its input untouched', () => {
    const copy = [...profiles];
    filterAndSortProfiles(profiles, { ...all, sort: 'name' });
    expect(profiles).toEqual(copy);
  });

  it('builds counters capped at the largest safe integer and the option lists', () => {
    const big = [profile('a', { playtimeMs: Number.MAX_SAFE_INTEGER, sessionCount: 3, favorite: true }), profile('b', { playtimeMs: 7, sessionCount: -1 })];
    expect(libraryStats(big)).toEqual({ count: 2, favorites: 1, played: Number.MAX_SAFE_INTEGER, sessions: 3 });
    expect(versionOptions(profiles)).toEqual(['1.21.10', '1.21.9', '1.21.4', '1.20.1']);
    expect(loaderOptions([...profiles, profile('n', { loader: 'NeoForge' })])).toEqual(['Fabric', 'NeoForge', 'Quilt', 'Vanilla']);
  });

  it('picks the last played profile, the earlier one on a tie, none when never played', () => {
    const tied = [profile('a', { lastPlayed: 5 }), profile('b', { lastPlayed: 9 }), profile('c', { lastPlayed: 9 }), profile('d', { lastPlayed: 2.5 })];
    expect(lastPlayedProfile(tied)?.id).toBe('b');
    expect(lastPlayedProfile([profile('a', { lastPlayed: 0 }), profile('b')])).toBeUndefined();
  });
});

describe('filter state', () => {
  const state: FilterState = { query: ' x ', loaderFilter: 'Fabric', versionFilter: '1.21', favoritesOnly: true, sortOrder: 'name' };

  it('uses every filter on "instances" and the query alone elsewhere', () => {
    expect(listFilterFor('instances', state)).toEqual({ query: ' x ', loader: 'Fabric', version: '1.21', favorites: true, sort: 'name' });
    expect(listFilterFor('home', state)).toEqual({ query: ' x ', loader: '', version: '', favorites: false, sort: 'recent' });
  });

  it('counts the library filters as active only on "instances", and clears all but the sort', () => {
    const noQuery = { ...state, query: '   ' };
    expect(filtersActive('instances', noQuery)).toBe(true);
    expect(filtersActive('home', noQuery)).toBe(false);
    expect(filtersActive('home', state)).toBe(true);
    expect(clearFilters(state)).toEqual({ ...initialFilterState, sortOrder: 'name' });
  });
});

describe('instance list', () => {
  let view: Mounted | undefined;
  afterEach(() => view?.unmount());

  function show(overrides: Partial<InstanceListProps>) {
    const props: InstanceListProps = {
      profiles: [],
      filtersActive: false,
      gameStatus: { state: 'idle' },
      onOpen: vi.fn(),
      onToggleFavourite: vi.fn(),
      onPlay: vi.fn(),
      onNewInstance: vi.fn(),
      onClearFilters: vi.fn(),
      navigateTo: vi.fn(),
      ...overrides,
    };
    view = mount(<InstanceList {...props} />);
    return { props, root: view.container };
  }

  it('offers the data migration when there are no profiles and no filter', () => {
    const { root, props } = show({});
    expect(root.querySelector('.empty')!.textContent).toContain('Nie ma jeszcze żadnych instancji.');
    const move = [...root.querySelectorAll('button')].find((b) => b.textContent === 'Przenieś dane z wcześniejszej wersji')!;
    move.click();
    expect(props.navigateTo).toHaveBeenCalledWith('settings');
  });

  it('offers to clear the filters when they hide every profile', () => {
    const { root, props } = show({ filtersActive: true });
    expect(root.textContent).toContain('Nie znaleziono pasujących instancji.');
    [...root.querySelectorAll('button')].find((b) => b.textContent === 'Wyczyść filtry')!.click();
    expect(props.onClearFilters).toHaveBeenCalledOnce();
  });

  it('draws one row per profile with its icon colour, meta line and favourite state', () => {
    const profiles = [
      profile('a', { icon: 'cpu', favorite: true, lastPlayed: Date.UTC(2025, 0, 2) }),
      profile('b', { icon: 'rocket', lastPlayed: 9e15 }),
      profile('c', { loader: 'Forge' }),
    ];
    const { root, props } = show({ profiles });
    const rows = [...root.querySelectorAll('.instance-row')];
    expect(rows.map((row) => row.querySelector('.instance-icon')!.className)).toEqual([
      'instance-icon cube-0',
      'instance-icon cube-1',
      'instance-icon cube-2',
    ]);
    expect(rows[0].querySelector('small')!.textContent).toBe(
      `1.21.4 · Vanilla · 4 GB RAM · Ostatnio: ${new Date(Date.UTC(2025, 0, 2)).toLocaleString()}`,
    );
    expect(rows[1].querySelector('small')!.textContent).toBe('1.21.4 · Vanilla · 4 GB RAM · Jeszcze nie grano');
    const star = rows[0].querySelector<HTMLButtonElement>('.favorite-toggle')!;
    expect(star.className).toBe('ghost favorite-toggle is-favorite');
    expect(star.getAttribute('aria-pressed')).toBe('true');
    expect(star.getAttribute('aria-label')).toBe('Usuń z ulubionych · Name a');
    expect(rows[1].querySelector('.favorite-toggle')!.getAttribute('title')).toBe('Dodaj do ulubionych');
    star.click();
    expect(props.onToggleFavourite).toHaveBeenCalledWith('a');
    const plays = rows.map((row) => row.querySelector<HTMLButtonElement>('.primary.instance-action')!);
    expect(plays.map((button) => button.disabled)).toEqual([false, false, true]);
    plays[0].click();
    expect(props.onPlay).toHaveBeenCalledWith(profiles[0]);
    rows[1].querySelector<HTMLButtonElement>('.instance-name')!.click();
    rows[2].querySelector<HTMLButtonElement>('.ghost.instance-action')!.click();
    expect(vi.mocked(props.onOpen).mock.calls.map(([p]) => p.id)).toEqual(['b', 'c']);
  });

  it('keeps the rows that stay while the list changes, and shows repeated ids twice', () => {
    const { props } = show({ profiles: [] });
    const profiles = [profile('a'), profile('b'), profile('a', { name: 'Copy' })];
    view!.rerender(<InstanceList {...props} profiles={profiles} />);
    const rows = () => [...view!.container.querySelectorAll('.instance-row')];
    expect(rows().map((row) => row.querySelector('b')!.textContent)).toEqual(['Name a', 'Name b', 'Copy']);
    const kept = rows()[1];
    view!.rerender(<InstanceList {...props} profiles={[profiles[1]]} />);
    expect(rows()).toEqual([kept]);
    expect(kept.querySelector('.instance-icon')!.className).toBe('instance-icon cube-0');
    const onOpen = vi.fn();
    view!.rerender(<InstanceList {...props} profiles={[profiles[1]]} onOpen={onOpen} />);
    kept.querySelector<HTMLButtonElement>('.instance-name')!.click();
    expect(onOpen).toHaveBeenCalledWith(profiles[1]);
  });

  it('disables play before the first game status and while any game runs', () => {
    const profiles = [profile('a'), profile('b')];
    const waiting = show({ profiles, gameStatus: null });
    expect([...waiting.root.querySelectorAll<HTMLButtonElement>('.primary')].every((b) => b.disabled)).toBe(true);
    view!.unmount();
    const running = show({ profiles, gameStatus: { state: 'running', instance: 'b' } });
    const labels = [...running.root.querySelectorAll<HTMLButtonElement>('.primary')].map((b) => [b.textContent?.trim(), b.disabled]);
    expect(labels).toEqual([
      ['Graj', true],
      ['Gra aktywna', true],
    ]);
  });
});
