// The modpack catalog: Modrinth modpacks for Fabric, searched with a sort and a game
// version filter and paged, and the detail dialog that lists a pack's stable versions,
// plans one and installs it as a new instance.

import { useCallback, useRef, useState } from 'react';
import { formatCompactNumber, formatDate } from '../shared/formatters';
import { invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { PackInstallResult } from '../shell/records';
import { CatalogHits, CatalogResultsHead, CatalogSearchRow, useCatalogOffset } from './CatalogResults';
import { useCatalogSearch } from './catalogSearch';
import { ModIcon } from './ModBrowser';
import { loaderName, type SearchHit } from './modrinthRecords';
import { PackDetailDialog } from './PackDetailDialog';
import { packLoader, packSortChoices, type PackSearchPage } from './packRecords';

export interface ModpackBrowserProps {
  /** Release ids of the page's version catalog; null while there is no catalog. */
  releases: readonly string[] | null;
  catalogLoading: boolean;
  loadCatalog: () => void;
  /** Names of every existing instance. */
  instanceNames: readonly string[];
  /** The preferences' default memory in gigabytes. */
  defaultRam: number;
  onInstalled: (result: PackInstallResult) => void;
  invoke?: typeof invokeCommand;
}

export function ModpackBrowser({
  releases,
  catalogLoading,
  loadCatalog,
  instanceNames,
  defaultRam,
  onInstalled,
  invoke = invokeCommand,
}: ModpackBrowserProps) {
  const [query, setQuery] = useState('');
  const [sort, setSort] = useState('auto');
  const [game, setGame] = useState('');
  const { offset, setOffset, top, filter, goTo } = useCatalogOffset();
  const [selected, setSelected] = useState<SearchHit | null>(null);
  const opener = useRef<HTMLElement | null>(null);

  // The chosen game version travels as the search's category.
  const fetch = useCallback(
    (text: string, from: number, asked: string, chosenGame: string) =>
      invoke<PackSearchPage>('nolt_pack_search', { query: text, offset: from, sort: asked, game: chosenGame, loader: packLoader }),
    [invoke],
  );
  const search = useCatalogSearch({ enabled: true, query, sort, category: game, offset, fetch });

  return (
    <section className="panel modrinth-panel pack-browser" ref={top}>
      <div className="modrinth-head">
        <h2>{translate('Paczki modów z Modrinth')}</h2>
        <span className="tag">Fabric 1.21.x</span>
      </div>
      <CatalogSearchRow
        label={translate('Szukaj paczek')}
        placeholder={translate('Szukaj paczek modów…')}
        query={query}
        onQuery={(value) => filter(() => setQuery(value))}
        clearable
        sortLabel={translate('Sortowanie paczek')}
        sort={sort}
        sortChoices={packSortChoices}
        onSort={(value) => filter(() => setSort(value))}
      />
      <div className="live-search pack-filters" role="group" aria-label={translate('Filtry')}>
        <span className="mod-categories-title">{translate('Filtry')}</span>
        <label>
          <span>{translate('Modloader paczek')}</span>
          <select value={packLoader} onChange={() => setOffset(0)}>
            <option value={packLoader}>Fabric</option>
          </select>
        </label>
        <label>
          <span>{translate('Wersja gry paczek')}</span>
          <select value={game} onChange={(event) => filter(() => setGame(event.target.value))}>
            <option value="">{translate('Wszystkie wersje gry')}</option>
            {(releases ?? []).map((id) => (
              <option key={id} value={id}>
                {id}
              </option>
            ))}
          </select>
        </label>
        {releases === null && (
          <button type="button" className="ghost small" disabled={catalogLoading} onClick={loadCatalog}>
            {catalogLoading ? translate('Pobieranie…') : translate('Pobierz listę wersji')}
          </button>
        )}
      </div>
      <CatalogResultsHead browsing={translate('Paczki modów')} search={search} />
      <CatalogHits
        search={search}
        retryLabel={translate('Ponów')}
        skeletonRows={5}
        empty={
          <div className="empty mod-empty">
            <b>{translate('Brak pasujących paczek.')}</b>
          </div>
        }
        row={(hit) => (
          <PackHitRow
            key={hit.projectId}
            hit={hit}
            game={game}
            disabled={search.searching}
            onDetails={(button) => {
              opener.current = button;
              setSelected(hit);
            }}
          />
        )}
        offset={offset}
        onPage={goTo}
      />
      {selected && (
        <PackDetailDialog
          hit={selected}
          game={game}
          instanceNames={instanceNames}
          defaultRam={defaultRam}
          invoke={invoke}
          onInstalled={(result) => {
            setSelected(null);
            onInstalled(result);
          }}
          onClose={() => {
            setSelected(null);
            opener.current?.focus();
          }}
        />
      )}
    </section>
  );
}

function PackHitRow({
  hit,
  game,
  disabled,
  onDetails,
}: {
  hit: SearchHit;
  game: string;
  disabled: boolean;
  onDetails: (button: HTMLButtonElement) => void;
}) {
  return (
    <li className="mod-market-row">
      <ModIcon hit={hit} fallback="" />
      <div className="mod-hit-body">
        <div className="mod-hit-title">
          <b>{hit.title}</b>
          <span className="muted">{'· ' + hit.author}</span>
        </div>
        <p className="mod-hit-description">{hit.description}</p>
        <div className="mod-market-tags">
          {game !== '' && <span className="tag">{'MC ' + game}</span>}
          {hit.loaders.slice(0, 3).map((value) => (
            <span key={value} className="tag">
              {loaderName(value)}
            </span>
          ))}
          {game === '' && <span className="tag">{hit.gameVersions.length + ' ' + translate('wersji gry')}</span>}
        </div>
      </div>
      <div className="mod-hit-side">
        <span>{'↓ ' + formatCompactNumber(hit.downloads)}</span>
        <span>{translate('Akt.') + ' ' + formatDate(hit.updated)}</span>
        <button
          type="button"
          className="ghost small"
          aria-label={translate('Szczegóły paczki ') + hit.title}
          disabled={disabled}
          onClick={(event) => onDetails(event.currentTarget)}
        >
          {translate('Szczegóły ›')}
        </button>
      </div>
    </li>
  );
}
