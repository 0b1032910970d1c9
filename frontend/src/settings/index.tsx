// The settings group's views as the shell mounts them by page id.

import type { PageModule, PageViewProps } from '../shell/viewProps';
import { CrashLogAnalysis } from './CrashLogAnalysis';
import { DiscordPanel } from './DiscordPanel';
import { SettingsPage, type SettingsPageId } from './SettingsPages';
import { UpdatePanel } from './UpdatePanel';

function settingsView(page: SettingsPageId) {
  return function SettingsView(props: PageViewProps) {
    return (
      <SettingsPage
        page={page}
        store={props.store}
        setStore={props.setStore}
        storageFailed={props.storageFailed}
        catalogVersions={props.catalog.catalog?.versions.length ?? null}
        navigateTo={(target) => props.navigateTo(target as PageViewProps['page'])}
        showToast={props.showToast}
        renderNeighbour={(view) => (view.kind === 'discord' ? <DiscordPanel model={props.discord} /> : <CrashLogAnalysis />)}
      />
    );
  };
}

export const pageModule: PageModule = {
  views: {
    settings: settingsView('settings'),
    advanced: settingsView('advanced'),
    appearance: settingsView('appearance'),
    tools: settingsView('tools'),
    updates: (props: PageViewProps) => <UpdatePanel update={props.update} gameBusy={props.gameBusy} />,
    discord: (props: PageViewProps) => <DiscordPanel model={props.discord} />,
  },
};
