// The content library of the discover and instance pages: it picks the instance (the
// one remembered last, else the first) and switches between the instance's own files
// and the online catalog, for mods or for resource and shader packs.

import { useState, type ComponentType } from 'react';
import { Fold } from '../shared/Fold';
import { lastInstanceFor, rememberLastInstance } from '../shared/store';
import { translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import { InstanceFolderView } from '../instances/InstanceFolderView';
import { ModCompatibilityCheck } from '../instances/ModCompatibilityCheck';
import { ModBrowser } from './ModBrowser';

export type ResourceKind = 'resourcepack' | 'shader';

/** What the resource catalog of one instance receives from the panel. */
export interface ResourceCatalogProps {
  profile: CoreProfile;
  /** The kind the page fixes; without one the catalog offers both. */
  kind?: ResourceKind;
  /** Shows the instance's own resource files. */
  openOwnFiles: () => void;
}

export interface LibraryPanelProps {
  instances: readonly CoreProfile[];
  /** Resource and shader packs instead of mods. */
  resources?: boolean;
  /** The catalog with an instance selector (the discover pages) instead of one instance's toggle. */
  discover?: boolean;
  resourceKind?: ResourceKind;
  /** Opens an instance's own mods (the discover page leaves for the instance's mods tab). */
  onOpenInstanceMods?: (profileId: string) => void;
  /** The resource catalog, for the resource pages. */
  resourceCatalog?: ComponentType<ResourceCatalogProps>;
}

/** The key that makes a view anew for another instance, version or loader. */
export function profileKey(profile: CoreProfile): string {
  return `${profile.id}\n${profile.version}\n${profile.loader}`;
}

export function LibraryPanel({
  instances,
  resources = false,
  discover = false,
  resourceKind,
  onOpenInstanceMods,
  resourceCatalog: ResourceCatalog,
}: LibraryPanelProps) {
  const [picked, setPicked] = useState(() => lastInstanceFor(instances));
  const [own, setOwn] = useState(!discover);
  const [initialQuery, setInitialQuery] = useState('');
  const profile = instances.find((entry) => entry.id === picked) ?? instances[0];

  if (!profile) return <p className="muted library-empty">{translate('Utwórz najpierw instancję Minecrafta.')}</p>;

  const pick = (id: string) => {
    setPicked(id);
    rememberLastInstance(id);
  };
  const showCatalog = (query = '') => {
    setInitialQuery(query);
    setOwn(false);
  };
  const key = profileKey(profile);

  const selector = (
    <label className="library-instance-select">
      <span>{translate('Instancja')}</span>
      <select value={profile.id} onChange={(event) => pick(event.target.value)}>
        {instances.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.name + ' · ' + entry.version + ' (' + entry.loader + ')'}
          </option>
        ))}
      </select>
    </label>
  );

  const toggle = (ownLabel: string, catalogLabel: string) => (
    <div className="section-tabs library-toggle">
      <button type="button" aria-pressed={own} onClick={() => setOwn(true)}>
        {translate(ownLabel)}
      </button>
      <button type="button" aria-pressed={!own} onClick={() => showCatalog()}>
        {translate(catalogLabel)}
      </button>
    </div>
  );

  if (resources) {
    const catalog = ResourceCatalog && <ResourceCatalog key={key} profile={profile} kind={resourceKind} openOwnFiles={() => setOwn(true)} />;
    if (discover) {
      return (
        <div className="library-panel">
          {selector}
          {catalog}
        </div>
      );
    }
    return (
      <div className="library-panel">
        {toggle('Moje zasoby', 'Dodaj zasoby')}
        {own ? <InstanceFolderView key={key} profile={profile} showResources /> : catalog}
      </div>
    );
  }

  if (discover) {
    return (
      <div className="library-panel">
        {selector}
        <ModBrowser key={key} profile={profile} openOwnFiles={() => onOpenInstanceMods?.(profile.id)} />
      </div>
    );
  }
  return (
    <div className="library-panel">
      {toggle('Moje mody', 'Dodaj mody')}
      {own ? (
        <>
          <InstanceFolderView key={key} profile={profile} showMods />
          <section className="panel">
            <Fold title={translate('Sprawdź zgodność modów')}>
              <ModCompatibilityCheck key={key} profile={profile} findFabricApi={() => showCatalog('Fabric API')} />
            </Fold>
          </section>
        </>
      ) : (
        <ModBrowser key={`${key}\n${initialQuery}`} profile={profile} initialQuery={initialQuery} openOwnFiles={() => setOwn(true)} />
      )}
    </div>
  );
}
