// The mod catalog of one instance: the debounced search with its sort and category
// filters and paging, and the detail dialog that lists a project's versions, plans the
// install with the required dependencies and installs the approved plan.

import { useCallback, useRef, useState } from 'react';
import { formatCompactNumber, formatDate } from '../shared/formatters';
import { invokeCommand } from '../shared/invoke';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { formatLocale, translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import { coreProfileOf } from '../instances/instanceForm';
import { CatalogHits, CatalogResultsHead, CatalogSearchRow, groupedCount, useCatalogOffset } from './CatalogResults';
import { useCatalogSearch } from './catalogSearch';
import { ModDetailDialog, type ModAction } from './ModDetailDialog';
import {
  categoryLabels,
  modSortChoices,
  moreCategories,
  quickCategories,
  type ModSearchPage,
  type SearchHit,
} from './modrinthRecords';

const modLoaders = ['Fabric', 'Forge', 'NeoForge', 'Quilt'];

/** Whether the catalog can serve this instance: a mod loader and a supported game version. */
export function catalogUsable(profile: { loader: string; version: string }): boolean {
  return modLoaders.includes(profile.loader) && isSupportedGameVersion(profile.version);
}

export interface ModBrowserProps {
  profile: CoreProfile;
  /** Shows the instance's own mods. */
  openOwnFiles: () => void;
  initialQuery?: string;
  invoke?: typeof invokeCommand;
}

export function ModBrowser(props: ModBrowserProps) {
  if (!catalogUsable(props.profile)) {
    return (
      <section className="panel modrinth-panel">
        <p className="muted">{translate('Wybierz instancję z modloaderem i wersją Minecraft 1.20.x / 1.21.x.')}</p>
      </section>
    );
  }
  return <ModCatalog {...props} />;
}

function ModCatalog({ profile, openOwnFiles, initialQuery = '', invoke = invokeCommand }: ModBrowserProps) {
  const [query, setQuery] = useState(initialQuery);
  const [sort, setSort] = useState('auto');
  const [category, setCategory] = useState('');
  const { offset, setOffset, top, filter, goTo } = useCatalogOffset();
  const [action, setAction] = useState<ModAction>(null);

  // The browser is made anew for another instance, version or loader; a renamed
  // profile is prepared under its new name without starting a search of its own.
  const current = useRef(profile);
  current.current = profile;
  const fetch = useCallback(
    async (text: string, from: number, asked: string, chosen: string) => {
      await invoke('nolt_prepare_instance', { profile: coreProfileOf(current.current) });
      return invoke<ModSearchPage>('nolt_modrinth_search', {
        instance: current.current.id,
        query: text,
        offset: from,
        sort: asked,
        category: chosen,
      });
    },
    [invoke],
  );
  const search = useCatalogSearch({ enabled: true, query, sort, category, offset, fetch });
  const [selected, setSelected] = useState<SearchHit | null>(null);
  const opener = useRef<HTMLElement | null>(null);

  const busy = action !== null;
  const clearFilters = () => {
    setQuery('');
    setSort('auto');
    setCategory('');
    setOffset(0);
  };

  const browsing =
    category !== ''
      ? translate(categoryLabels[category])
      : sort === 'auto' || sort === 'downloads'
        ? translate('Popularne mody')
        : translate('Katalog modów');
  const markInstalled = (projectIds: readonly string[]) =>
    search.setResults(
      (current) =>
        current && {
          ...current,
          hits: current.hits.map((hit) => (projectIds.includes(hit.projectId) ? { ...hit, localState: 'enabled' } : hit)),
        },
    );

  return (
    <section className="panel modrinth-panel" ref={top}>
      <div className="modrinth-head">
        <h2>{translate('Odkrywaj mody')}</h2>
        <span className="tag mod-game-badge">{'Minecraft ' + profile.version}</span>
        <span className="tag">{profile.loader}</span>
      </div>
      {profile.loader !== 'Fabric' && (
        <p className="mod-notice">
          {translate('Możesz pobierać zgodne mody. Instalacja i start samego modloadera nie są jeszcze dostępne.')}
        </p>
      )}
      <CatalogSearchRow
        label={translate('Szukaj na Modrinth')}
        placeholder={translate('Szukaj modów, np. Sodium lub Iris…')}
        query={query}
        onQuery={(value) => filter(() => setQuery(value))}
        clearable
        sortLabel={translate('Sortowanie')}
        sort={sort}
        sortChoices={modSortChoices}
        onSort={(value) => filter(() => setSort(value))}
        disabled={busy}
      />
      <div className="mod-categories" role="group" aria-label={translate('Kategorie modów')}>
        <span className="mod-categories-title">{translate('Kategorie')}</span>
        {['', ...quickCategories].map((value) => (
          <button
            key={value}
            type="button"
            className="ghost small"
            aria-pressed={category === value}
            disabled={busy}
            onClick={() => filter(() => setCategory(value))}
          >
            {value === '' ? translate('Wszystkie') : translate(categoryLabels[value])}
          </button>
        ))}
        <select
          aria-label={translate('Więcej kategorii')}
          value={moreCategories.includes(category) ? category : ''}
          disabled={busy}
          onChange={(event) => filter(() => setCategory(event.target.value))}
        >
          <option value="">{translate('Więcej kategorii')}</option>
          {moreCategories.map((value) => (
            <option key={value} value={value}>
              {translate(categoryLabels[value])}
            </option>
          ))}
        </select>
      </div>
      <CatalogResultsHead browsing={browsing} search={search} />
      <CatalogHits
        search={search}
        retryLabel={translate('Ponów')}
        skeletonRows={6}
        empty={
          <div className="empty mod-empty">
            <b>{translate('Brak pasujących modów')}</b>
            <p className="muted">{translate('Zmień nazwę lub kategorię. Katalog jest filtrowany według tej instancji.')}</p>
            <button type="button" className="ghost small" onClick={clearFilters}>
              {translate('Wyczyść filtry')}
            </button>
          </div>
        }
        row={(hit) => (
          <HitRow
            key={hit.projectId}
            hit={hit}
            profile={profile}
            disabled={search.searching || busy}
            onDetails={(button) => {
              opener.current = button;
              setSelected(hit);
            }}
          />
        )}
        offset={offset}
        onPage={goTo}
        busy={busy}
      />
      {selected && (
        <ModDetailDialog
          hit={selected}
          profile={profile}
          action={action}
          setAction={setAction}
          invoke={invoke}
          onInstalled={markInstalled}
          openOwnFiles={openOwnFiles}
          onClose={() => {
            setSelected(null);
            opener.current?.focus();
          }}
        />
      )}
    </section>
  );
}

/** A project's icon, or the first letter of its title (`fallback` for an empty title). */
export function ModIcon({ hit, fallback = 'M' }: { hit: SearchHit; fallback?: string }) {
  const [failed, setFailed] = useState(false);
  if (hit.iconUrl && !failed) {
    return <img className="mod-art" src={hit.iconUrl} alt="" loading="lazy" referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
  }
  return (
    <span className="mod-art mod-art-letter" aria-hidden="true">
      {(hit.title.trim()[0] ?? fallback).toLocaleUpperCase(formatLocale)}
    </span>
  );
}

export function LocalStateBadge({ state }: { state: SearchHit['localState'] }) {
  if (state === null) return null;
  return (
    <span className={state === 'enabled' ? 'tag mod-local enabled' : 'tag mod-local'} title={translate('Plik zainstalowany wcześniej przez NOLT')}>
      {state === 'enabled' ? translate('✓ Na dysku') : translate('Wyłączony')}
    </span>
  );
}

function HitRow({
  hit,
  profile,
  disabled,
  onDetails,
}: {
  hit: SearchHit;
  profile: CoreProfile;
  disabled: boolean;
  onDetails: (button: HTMLButtonElement) => void;
}) {
  const date = formatDate(hit.updated);
  return (
    <li className="mod-market-row">
      <ModIcon hit={hit} />
      <div className="mod-hit-body">
        <div className="mod-hit-title">
          <b>{hit.title}</b>
          <span className="muted">{'· ' + hit.author}</span>
        </div>
        <p className="mod-hit-description">{hit.description}</p>
        <div className="mod-market-tags">
          <span className="tag" title={translate('Wersja Minecraft wybranej instancji')}>
            {'MC ' + profile.version}
          </span>
          <span className="tag">{profile.loader}</span>
          {hit.categories.slice(0, 2).map((value) => (
            <span key={value} className="tag">
              {categoryLabels[value] ? translate(categoryLabels[value]) : value}
            </span>
          ))}
          <LocalStateBadge state={hit.localState} />
        </div>
      </div>
      <div className="mod-hit-side">
        <span title={groupedCount(hit.downloads) + translate(' pobrań')}>{'↓ ' + formatCompactNumber(hit.downloads)}</span>
        <span title={groupedCount(hit.follows) + translate(' obserwujących')}>{'☆ ' + formatCompactNumber(hit.follows)}</span>
        <span title={translate('Aktualizacja: ') + date}>{translate('Akt.') + ' ' + date}</span>
        <button
          type="button"
          className="ghost small"
          aria-label={translate('Szczegóły moda ') + hit.title}
          disabled={disabled}
          onClick={(event) => onDetails(event.currentTarget)}
        >
          {translate('Szczegóły ›')}
        </button>
      </div>
    </li>
  );
}
