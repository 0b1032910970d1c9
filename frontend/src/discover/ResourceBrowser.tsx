// The resource and shader pack catalog of one instance: the debounced search with its
// sort and paging, and the choice of a project's stable ZIP version, downloaded into
// the instance after an explicit confirmation.

import { useCallback, useRef, useState } from 'react';
import { errorText, invokeCommand } from '../shared/invoke';
import { formatLocale, translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import { CatalogHits, CatalogSearchRow, groupedCount, useCatalogOffset } from './CatalogResults';
import { useCatalogSearch, type SearchPage } from './catalogSearch';
import type { ResourceCatalogProps, ResourceKind } from './LibraryPanel';
import type { InstalledModFile, ModVersionEntry } from './modrinthRecords';

export interface ResourceHit {
  projectId: string;
  title: string;
  author: string;
  downloads: number;
  description: string;
  iconUrl: string | null;
}

/** Sort choices in the order the list shows them. */
export const resourceSortChoices: readonly (readonly [string, string])[] = [
  ['auto', 'Automatycznie'],
  ['downloads', 'Najpopularniejsze'],
  ['newest', 'Najnowsze'],
  ['updated', 'Ostatnio aktualizowane'],
];

const kindTabs: readonly (readonly [ResourceKind, string])[] = [
  ['resourcepack', 'Paczki zasobów'],
  ['shader', 'Shadery'],
];

export interface ResourceBrowserProps extends ResourceCatalogProps {
  invoke?: typeof invokeCommand;
}

export function ResourceBrowser({ kind, ...rest }: ResourceBrowserProps) {
  const [tab, setTab] = useState<ResourceKind>('resourcepack');
  if (kind) return <ResourceCatalog {...rest} kind={kind} />;
  return (
    <>
      <div className="section-tabs resource-kinds" role="group" aria-label={translate('Rodzaj zasobów')}>
        {kindTabs.map(([value, label]) => (
          <button key={value} type="button" aria-pressed={tab === value} onClick={() => setTab(value)}>
            {translate(label)}
          </button>
        ))}
      </div>
      <ResourceCatalog key={tab} {...rest} kind={tab} />
    </>
  );
}

function mebibytes(bytes: number): string {
  return new Intl.NumberFormat(formatLocale, { maximumFractionDigits: 1 }).format(bytes / 1_048_576);
}

function ResourceIcon({ hit }: { hit: ResourceHit }) {
  const [failed, setFailed] = useState(false);
  if (hit.iconUrl && !failed) {
    return <img className="mod-art" src={hit.iconUrl} alt="" loading="lazy" referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
  }
  return (
    <span className="mod-art mod-art-letter resource-zip" aria-hidden="true">
      ZIP
    </span>
  );
}

interface CatalogProps {
  profile: CoreProfile;
  kind: ResourceKind;
  openOwnFiles: () => void;
  invoke?: typeof invokeCommand;
}

function ResourceCatalog({ profile, kind, openOwnFiles, invoke = invokeCommand }: CatalogProps) {
  const [query, setQuery] = useState('');
  const [sort, setSort] = useState('auto');
  const { offset, top, filter, goTo } = useCatalogOffset();

  const fetch = useCallback(
    (text: string, from: number, asked: string, chosen: string) =>
      invoke<SearchPage<ResourceHit>>('nolt_resource_search', { instance: profile.id, kind: chosen, query: text, offset: from, sort: asked }),
    [invoke, profile.id],
  );
  const search = useCatalogSearch({ enabled: true, query, sort, category: kind, offset, fetch });

  const [selected, setSelected] = useState<ResourceHit | null>(null);
  const [versions, setVersions] = useState<ModVersionEntry[]>([]);
  const [chosenId, setChosenId] = useState('');
  const [confirmed, setConfirmed] = useState(false);
  const [installed, setInstalled] = useState<InstalledModFile | null>(null);
  const [error, setError] = useState('');
  const [loading, setLoading] = useState(false);
  const [installing, setInstalling] = useState(false);
  // One version read or install at a time: a second request while one runs is ignored.
  const running = useRef(false);
  const busy = loading || installing;

  const choose = async (hit: ResourceHit) => {
    if (running.current) return;
    running.current = true;
    setSelected(hit);
    setVersions([]);
    setChosenId('');
    setConfirmed(false);
    setInstalled(null);
    setError('');
    setLoading(true);
    try {
      const list = await invoke<ModVersionEntry[]>('nolt_resource_versions', { instance: profile.id, kind, projectId: hit.projectId });
      setVersions(list);
      setChosenId(list[0]?.id ?? '');
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setLoading(false);
      running.current = false;
    }
  };

  const install = async (hit: ResourceHit, version: ModVersionEntry) => {
    if (running.current) return;
    running.current = true;
    setError('');
    setInstalling(true);
    try {
      setInstalled(
        await invoke<InstalledModFile>('nolt_resource_install', {
          instance: profile.id,
          kind,
          projectId: hit.projectId,
          versionId: version.id,
          confirmed: true,
        }),
      );
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setInstalling(false);
      running.current = false;
    }
  };

  const chosen = versions.find((version) => version.id === chosenId) ?? null;

  return (
    <section className="panel modrinth-panel resource-browser" ref={top}>
      <div className="modrinth-head">
        <h2>{translate(kind === 'shader' ? 'Odkrywaj shadery' : 'Odkrywaj paczki zasobów')}</h2>
        <span className="tag">{profile.name + ' · MC ' + profile.version}</span>
      </div>
      {kind === 'shader' && (
        <p className="mod-notice">
          {translate('Shadery wymagają zgodnego silnika shaderów (np. Iris). Pobranie paczki nie instaluje tego silnika ani nie włącza shaderów.')}
        </p>
      )}
      {selected ? (
        <div className="resource-choice">
          <button type="button" className="ghost small" disabled={busy} onClick={() => setSelected(null)}>
            {'← ' + translate('Wróć do wyników')}
          </button>
          <div className="resource-choice-head">
            <ResourceIcon hit={selected} />
            <div className="mod-hit-body">
              <div className="mod-hit-title">
                <b>{selected.title}</b>
                <span className="muted">{'· ' + selected.author}</span>
              </div>
              <p className="mod-hit-description">{selected.description}</p>
            </div>
          </div>
          {loading ? (
            <p className="muted">{translate('Sprawdzanie…')}</p>
          ) : versions.length > 0 ? (
            <label className="resource-version">
              <span>{translate('Wersja wydania')}</span>
              <select
                value={chosenId}
                disabled={installed !== null || installing}
                onChange={(event) => {
                  setChosenId(event.target.value);
                  setConfirmed(false);
                }}
              >
                {versions.map((version) => (
                  <option key={version.id} value={version.id}>
                    {version.number + ' · ' + version.filename}
                  </option>
                ))}
              </select>
            </label>
          ) : (
            error === '' && <p className="muted">{translate('Brak zgodnych stabilnych wersji ZIP.')}</p>
          )}
          {chosen && !loading && (
            <ChosenVersion
              profile={profile}
              version={chosen}
              confirmed={confirmed}
              setConfirmed={setConfirmed}
              installing={installing}
              installed={installed}
              onInstall={() => void install(selected, chosen)}
              openOwnFiles={openOwnFiles}
            />
          )}
          {error !== '' && (
            <p className="warning resource-error" role="alert">
              {error}
            </p>
          )}
        </div>
      ) : (
        <>
          <CatalogSearchRow
            label={translate('Szukaj zasobów')}
            placeholder={translate('Szukaj zasobów')}
            query={query}
            onQuery={(value) => filter(() => setQuery(value))}
            sortLabel={translate('Sortowanie')}
            sort={sort}
            sortChoices={resourceSortChoices}
            onSort={(value) => filter(() => setSort(value))}
          />
          <CatalogHits
            search={search}
            retryLabel={translate('Odśwież')}
            pending={<p className="muted resource-searching">{translate('Sprawdzanie…')}</p>}
            empty={<p className="empty resource-empty">{translate('Nie znaleziono pasujących zasobów.')}</p>}
            row={(hit) => (
              <li key={hit.projectId} className="mod-market-row">
                <ResourceIcon hit={hit} />
                <div className="mod-hit-body">
                  <div className="mod-hit-title">
                    <b>{hit.title}</b>
                  </div>
                  <span className="muted">{hit.author + ' · ' + groupedCount(hit.downloads) + ' ↓'}</span>
                  <p className="mod-hit-description">{hit.description}</p>
                </div>
                <div className="mod-hit-side">
                  <button type="button" className="ghost small" disabled={busy} onClick={() => void choose(hit)}>
                    {translate('Wybierz wersję')}
                  </button>
                </div>
              </li>
            )}
            offset={offset}
            onPage={goTo}
            compactPaging
          />
        </>
      )}
    </section>
  );
}

function ChosenVersion({
  profile,
  version,
  confirmed,
  setConfirmed,
  installing,
  installed,
  onInstall,
  openOwnFiles,
}: {
  profile: CoreProfile;
  version: ModVersionEntry;
  confirmed: boolean;
  setConfirmed: (value: boolean) => void;
  installing: boolean;
  installed: InstalledModFile | null;
  onInstall: () => void;
  openOwnFiles: () => void;
}) {
  return (
    <div className="resource-chosen">
      <p className="mod-file">{mebibytes(version.bytes) + ' MiB · SHA-512 · MC ' + profile.version}</p>
      {version.required + version.incompatible > 0 ? (
        <p className="warning resource-dependencies" role="alert">
          {translate('Wydanie zasobów wymaga ręcznego rozwiązania zależności.')}
        </p>
      ) : installed ? (
        <div className="mod-installed resource-installed" role="status">
          <b>{translate('Paczka zapisana w instancji')}</b>
          <code>{installed.filename}</code>
          <p className="muted">{translate('Aktywuj paczkę w ustawieniach Minecrafta.')}</p>
          <button type="button" className="ghost small" onClick={openOwnFiles}>
            {translate('Moje zasoby')}
          </button>
        </div>
      ) : (
        <>
          <label className="mod-ack">
            <input type="checkbox" checked={confirmed} disabled={installing} onChange={(event) => setConfirmed(event.target.checked)} />
            <span>{translate('Potwierdzam pobranie tej paczki ZIP do wybranej instancji.')}</span>
          </label>
          <button type="button" className="primary" disabled={!confirmed || installing} onClick={onInstall}>
            {translate(installing ? 'Pobieranie i weryfikacja…' : 'Pobierz paczkę')}
          </button>
        </>
      )}
    </div>
  );
}
