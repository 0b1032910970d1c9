// The home group's view as the shell mounts it by page id.

import type { PageModule } from '../shell/viewProps';
import { HomeView } from './HomeView';

export const pageModule: PageModule = {
  views: {
    home: HomeView,
  },
};
