// The library page and the instance list as the library and the home page show it:
// the stored profiles through the root's filters, with the row actions wired to the
// shell, the library's counters and filter controls, and the import card.

import { useMemo } from 'react';
import { formatPlaytime } from '../shared/formatters';
import { toggleFavourite } from '../shared/store';
import { translate } from '../shared/translate';
import type { LibraryFilters, PageViewProps } from '../shell/viewProps';
import { filterAndSortProfiles, filtersActive, libraryStats, listFilterFor, loaderOptions, versionOptions } from './filters';
import { InstanceImport } from './InstanceImport';
import { InstanceList } from './InstanceList';
import { usePlayInstance } from './playInstance';

export function FilteredInstanceList(props: PageViewProps) {
  const { profiles, filters, page } = props;
  const shown = useMemo(() => filterAndSortProfiles(profiles, listFilterFor(page, filters)), [profiles, filters, page]);
  const play = usePlayInstance(props);
  return (
    <InstanceList
      profiles={shown}
      filtersActive={filtersActive(page, filters)}
      gameStatus={props.gameStatus}
      onOpen={(profile) => props.openInstance(profile)}
      onToggleFavourite={(id) => props.setStore((current) => toggleFavourite(current, id))}
      onPlay={play}
      onNewInstance={props.dialogs.openNew}
      onClearFilters={props.clearFilters}
      navigateTo={(target) => props.navigateTo(target as PageViewProps['page'])}
    />
  );
}

const sortLabels: readonly [LibraryFilters['sortOrder'], string][] = [
  ['recent', 'Ostatnio grane'],
  ['name', 'Nazwa'],
  ['time', 'Czas gry'],
  ['favorites', 'Najpierw ulubione'],
];

export function InstanceLibrary(props: PageViewProps) {
  const { profiles, filters, setFilters } = props;
  const stats = useMemo(() => libraryStats(profiles), [profiles]);
  const loaders = useMemo(() => loaderOptions(profiles), [profiles]);
  const versions = useMemo(() => versionOptions(profiles), [profiles]);
  const shownCount = useMemo(
    () => filterAndSortProfiles(profiles, listFilterFor('instances', filters)).length,
    [profiles, filters],
  );
  const active = filtersActive('instances', filters);
  const totals: readonly [string, string][] = [
    ['Instancje', String(stats.count)],
    ['Ulubione', String(stats.favorites)],
    ['Czas gry', formatPlaytime(stats.played)],
    ['Zarejestrowane sesje', String(stats.sessions)],
  ];
  return (
    <div className="library">
      <div className="library-stat-grid">
        {totals.map(([label, value]) => (
          <div key={label} className="panel library-stat">
            <small>{translate(label)}</small>
            <strong>{value}</strong>
          </div>
        ))}
      </div>
      <section className="panel instance-library-filters">
        <label>
          {translate('Sortuj instancje')}
          <select
            value={filters.sortOrder}
            onChange={(event) => setFilters({ sortOrder: event.target.value as LibraryFilters['sortOrder'] })}
          >
            {sortLabels.map(([value, label]) => (
              <option key={value} value={value}>
                {translate(label)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {'Modloader'}
          <select value={filters.loaderFilter} onChange={(event) => setFilters({ loaderFilter: event.target.value })}>
            <option value="">{translate('Wszystkie')}</option>
            {loaders.map((loader) => (
              <option key={loader} value={loader}>
                {loader}
              </option>
            ))}
          </select>
        </label>
        <label>
          {translate('Wersja Minecrafta')}
          <select value={filters.versionFilter} onChange={(event) => setFilters({ versionFilter: event.target.value })}>
            <option value="">{translate('Wszystkie')}</option>
            {versions.map((version) => (
              <option key={version} value={version}>
                {version}
              </option>
            ))}
          </select>
        </label>
        <label className="favorite-filter">
          <input
            type="checkbox"
            checked={filters.favoritesOnly}
            onChange={(event) => setFilters({ favoritesOnly: event.target.checked })}
          />
          {translate('Tylko ulubione')}
        </label>
        <p className="library-result">
          {translate('Wyniki')}: {shownCount} / {stats.count}
        </p>
        {active && (
          <button type="button" className="ghost small" onClick={props.clearFilters}>
            {translate('Resetuj')}
          </button>
        )}
      </section>
      <FilteredInstanceList {...props} />
      <InstanceImport
        onChoose={(candidate) =>
          props.dialogs.openNewFrom({ name: candidate.name, version: candidate.version, loader: candidate.loader, ram: candidate.ram })
        }
      />
    </div>
  );
}
