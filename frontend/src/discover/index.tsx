// The discover group's views as the shell mounts them by page id: the mod catalog over
// all instances, and the mod library of the selected instance.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { LibraryPanel } from './LibraryPanel';

function DiscoverMods(props: PageViewProps) {
  return <LibraryPanel instances={props.profiles} discover onOpenInstanceMods={props.onModInstalled} />;
}

function InstanceMods(props: PageViewProps) {
  return props.selectedProfile ? <LibraryPanel instances={[props.selectedProfile]} /> : null;
}

export const pageModule: PageModule = {
  views: {
    mods: DiscoverMods,
    'instance-mods': InstanceMods,
  },
};
