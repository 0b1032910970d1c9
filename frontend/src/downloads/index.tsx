// The download pages: the queue view, the manual installers and the Java runtimes, and
// the version catalog the page's root keeps.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { catalogSource } from './catalog';
import { DownloadManager } from './DownloadManager';
import { FabricInstallerPanel } from './FabricInstallerPanel';
import { JavaView } from './JavaView';
import { VanillaInstallerView } from './VanillaInstallerView';

export function DownloadsPage({ queue }: PageViewProps) {
  return <DownloadManager model={queue} />;
}

export function ManualInstallPage({ catalog, manualInstallVersion, setManualInstallVersion, queue }: PageViewProps) {
  return (
    <>
      <VanillaInstallerView
        catalog={catalog.catalog}
        version={manualInstallVersion}
        setVersion={setManualInstallVersion}
        queue={queue}
      />
      <FabricInstallerPanel game={manualInstallVersion} queue={queue} />
    </>
  );
}

export function JavaPage({ queue }: PageViewProps) {
  return <JavaView queue={queue} />;
}

export const pageModule: PageModule = {
  views: { downloads: DownloadsPage, 'manual-install': ManualInstallPage, java: JavaPage },
  catalogSource,
};
