// The instances group's views as the shell mounts them by page id.

import type { PageModule } from '../shell/viewProps';
import { InstanceForm } from './InstanceForm';
import { InstanceOverview, InstanceTools } from './InstancePages';
import { LaunchReadiness } from './LaunchReadiness';
import { InstanceLibrary } from './LibraryView';
import { InstanceBackupsPage } from './WorldBackupsPanel';

export const pageModule: PageModule = {
  views: {
    instances: InstanceLibrary,
    instance: InstanceOverview,
    'instance-tools': InstanceTools,
    backups: InstanceBackupsPage,
  },
  dialogs: {
    new: InstanceForm,
    edit: InstanceForm,
    info: LaunchReadiness,
  },
};
