// The instance list as the library page and the home page show it: the stored profiles
// through the root's filters, with the row actions wired to the shell.

import { useMemo } from 'react';
import { toggleFavourite } from '../shared/store';
import type { PageViewProps } from '../shell/viewProps';
import { filterAndSortProfiles, filtersActive, listFilterFor } from './filters';
import { InstanceList } from './InstanceList';

export function FilteredInstanceList(props: PageViewProps) {
  const { profiles, filters, page } = props;
  const shown = useMemo(() => filterAndSortProfiles(profiles, listFilterFor(page, filters)), [profiles, filters, page]);
  return (
    <InstanceList
      profiles={shown}
      filtersActive={filtersActive(page, filters)}
      gameStatus={props.gameStatus}
      onOpen={(profile) => props.openInstance(profile)}
      onToggleFavourite={(id) => props.setStore((current) => toggleFavourite(current, id))}
      // The launch itself comes with the play action; until then a row opens its readiness check.
      onPlay={(profile) => props.dialogs.openReadiness(profile)}
      onNewInstance={props.dialogs.openNew}
      onClearFilters={props.clearFilters}
      navigateTo={(target) => props.navigateTo(target as PageViewProps['page'])}
    />
  );
}
