// The instances group's views as the shell mounts them by page id.

import type { PageModule } from '../shell/viewProps';
import { FilteredInstanceList } from './LibraryView';

export const pageModule: PageModule = {
  views: {
    instances: FilteredInstanceList,
  },
};
