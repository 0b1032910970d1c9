// The result list every catalog view shows around its own hit rows: the search row
// with its sort, the results heading, the failed search with its retry, the
// placeholder rows while a first page loads, the empty text and the paging.

import { useRef, useState, type ReactNode } from 'react';
import { formatLocale, translate } from '../shared/translate';
import { atLastPage, previousOffset, type CatalogSearch } from './catalogSearch';

/** A count with the locale's digit grouping. */
export function groupedCount(value: number): string {
  return new Intl.NumberFormat(formatLocale).format(value);
}

/**
 * The page a catalog view shows: `filter` applies a changed input and goes back to
 * the first page; `goTo` turns to another page and scrolls the view (`top`) into sight.
 */
export function useCatalogOffset() {
  const [offset, setOffset] = useState(0);
  const top = useRef<HTMLElement>(null);
  const filter = (apply: () => void) => {
    apply();
    setOffset(0);
  };
  const goTo = (next: number) => {
    setOffset(next);
    top.current?.scrollIntoView?.({ block: 'start' });
  };
  return { offset, setOffset, top, filter, goTo };
}

export interface CatalogSearchRowProps {
  /** The field's translated label and placeholder. */
  label: string;
  placeholder: string;
  query: string;
  onQuery: (value: string) => void;
  /** Offers the × button that empties a query. */
  clearable?: boolean;
  /** The sort's translated label; the choices' labels are translated here. */
  sortLabel: string;
  sort: string;
  sortChoices: readonly (readonly [string, string])[];
  onSort: (value: string) => void;
  disabled?: boolean;
}

export function CatalogSearchRow({
  label,
  placeholder,
  query,
  onQuery,
  clearable = false,
  sortLabel,
  sort,
  sortChoices,
  onSort,
  disabled,
}: CatalogSearchRowProps) {
  return (
    <div className="live-search">
      <label className="live-search-field">
        <span>{label}</span>
        <input
          type="search"
          value={query}
          maxLength={100}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(event) => onQuery(event.target.value)}
        />
      </label>
      {clearable && query !== '' && (
        <button
          type="button"
          className="ghost live-clear"
          aria-label={translate('Wyczyść wyszukiwanie')}
          title={translate('Wyczyść wyszukiwanie')}
          disabled={disabled}
          onClick={() => onQuery('')}
        >
          ×
        </button>
      )}
      <label>
        <span>{sortLabel}</span>
        <select value={sort} disabled={disabled} onChange={(event) => onSort(event.target.value)}>
          {sortChoices.map(([value, choice]) => (
            <option key={value} value={value}>
              {translate(choice)}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}

/**
 * The heading over the hits (the last query searched, else `browsing`), with the
 * running search or the number of projects found.
 */
export function CatalogResultsHead<Hit>({ browsing, search }: { browsing: string; search: CatalogSearch<Hit> }) {
  return (
    <div className="mod-results-head">
      <h3>{search.lastQuery !== '' ? translate('Wyniki dla „') + search.lastQuery + '”' : browsing}</h3>
      <span className="muted">
        {search.searching ? translate('Wyszukiwanie…') : search.results ? groupedCount(search.results.total) + translate(' projektów') : ''}
      </span>
    </div>
  );
}

/** A failed read with the button that tries it again (`retryLabel` is translated). */
export function CatalogFailure({ text, retryLabel, onRetry }: { text: string; retryLabel: string; onRetry: () => void }) {
  return (
    <div className="warning mod-search-error" role="alert">
      <span>{text}</span>
      <button type="button" className="ghost small" onClick={onRetry}>
        {retryLabel}
      </button>
    </div>
  );
}

export interface CatalogHitsProps<Hit> {
  search: CatalogSearch<Hit>;
  /** The translated label of the retry button of a failed search. */
  retryLabel: string;
  /**
   * Shown instead of the hits while a search runs. Without it the last page stays,
   * marked busy, and `skeletonRows` placeholder rows stand in for a first page.
   */
  pending?: ReactNode;
  skeletonRows?: number;
  /** Shown when a search found nothing. */
  empty: ReactNode;
  /** One hit's list item, with its key. */
  row: (hit: Hit) => ReactNode;
  offset: number;
  onPage: (offset: number) => void;
  /** Plain paging labels without the page number. */
  compactPaging?: boolean;
  /** Holds the paging while the view runs an action of its own. */
  busy?: boolean;
}

/** The hits of the current page (or what stands for them) and the paging under them. */
export function CatalogHits<Hit>({
  search,
  retryLabel,
  pending,
  skeletonRows = 0,
  empty,
  row,
  offset,
  onPage,
  compactPaging = false,
  busy = false,
}: CatalogHitsProps<Hit>) {
  const { results, searching, error } = search;
  const body =
    pending !== undefined && searching ? (
      pending
    ) : error !== '' ? (
      <CatalogFailure text={error} retryLabel={retryLabel} onRetry={search.reload} />
    ) : results === null ? (
      searching &&
      skeletonRows > 0 && (
        <ul className="mod-hits" aria-hidden="true">
          {Array.from({ length: skeletonRows }, (_, index) => (
            <li key={index} className="mod-market-skeleton mod-row-skeleton" />
          ))}
        </ul>
      )
    ) : results.hits.length === 0 ? (
      empty
    ) : (
      // With a pending text the list only shows between searches, so it is never busy.
      <ul className="mod-hits" aria-busy={pending === undefined ? searching : undefined}>
        {results.hits.map(row)}
      </ul>
    );
  return (
    <>
      {body}
      {results !== null && error === '' && (
        <CatalogPaging
          offset={offset}
          limit={results.limit}
          total={results.total}
          disabled={searching || busy}
          compact={compactPaging}
          onPage={onPage}
        />
      )}
    </>
  );
}

function CatalogPaging({
  offset,
  limit,
  total,
  disabled,
  compact,
  onPage,
}: {
  offset: number;
  limit: number;
  total: number;
  disabled: boolean;
  compact: boolean;
  onPage: (offset: number) => void;
}) {
  return (
    <div className="mod-paging">
      <button type="button" className="ghost small" disabled={offset === 0 || disabled} onClick={() => onPage(previousOffset(offset, limit))}>
        {compact ? translate('Poprzednia') : translate('‹ Poprzednia')}
      </button>
      {!compact && <span>{translate('Strona') + ' ' + (Math.floor(offset / limit) + 1)}</span>}
      <button type="button" className="ghost small" disabled={atLastPage(offset, limit, total) || disabled} onClick={() => onPage(offset + limit)}>
        {compact ? translate('Następna') : translate('Następna ›')}
      </button>
    </div>
  );
}
