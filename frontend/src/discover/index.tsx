// The discover group's views as the shell mounts them by page id: the mod catalog over
// all instances, the mod library of the selected instance, the shader and texture pack
// catalogs over all instances, the resource library of the selected instance, and the
// modpack catalog.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { LibraryPanel } from './LibraryPanel';
import { ModpackBrowser } from './ModpackBrowser';
import { ResourceBrowser } from './ResourceBrowser';

function DiscoverMods(props: PageViewProps) {
  return <LibraryPanel instances={props.profiles} discover onOpenInstanceMods={props.onModInstalled} />;
}

function InstanceMods(props: PageViewProps) {
  return props.selectedProfile ? <LibraryPanel instances={[props.selectedProfile]} /> : null;
}

function DiscoverShaders(props: PageViewProps) {
  return <LibraryPanel instances={props.profiles} resources discover resourceKind="shader" resourceCatalog={ResourceBrowser} />;
}

function DiscoverTextures(props: PageViewProps) {
  return <LibraryPanel instances={props.profiles} resources discover resourceKind="resourcepack" resourceCatalog={ResourceBrowser} />;
}

function InstanceResources(props: PageViewProps) {
  return props.selectedProfile ? <LibraryPanel instances={[props.selectedProfile]} resources resourceCatalog={ResourceBrowser} /> : null;
}

function DiscoverPacks(props: PageViewProps) {
  const catalog = props.catalog.catalog;
  return (
    <ModpackBrowser
      releases={catalog ? catalog.versions.filter((entry) => entry.type === 'release').map((entry) => entry.id) : null}
      catalogLoading={props.catalog.state === 'loading'}
      loadCatalog={props.loadCatalog}
      instanceNames={props.profiles.map((profile) => profile.name)}
      defaultRam={props.store.preferences.ram}
      onInstalled={props.onPackInstalled}
    />
  );
}

export const pageModule: PageModule = {
  views: {
    mods: DiscoverMods,
    'instance-mods': InstanceMods,
    'discover-shaders': DiscoverShaders,
    'discover-textures': DiscoverTextures,
    resources: InstanceResources,
    packs: DiscoverPacks,
  },
};
