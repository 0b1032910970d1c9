// The page ids of the whole interface, the groups the sidebar lights and the
// navigation tables. Labels are translated once, when the script loads.

import type { IconName } from '../shared/Icon';
import { translate } from '../shared/translate';

export const instancePageIds = ['instance', 'instance-mods', 'resources', 'backups', 'instance-tools'] as const;
export const discoverPageIds = ['mods', 'packs', 'discover-shaders', 'discover-textures'] as const;
export const settingsPageIds = ['java', 'tools', 'security', 'updates', 'appearance', 'advanced'] as const;

export type InstancePageId = (typeof instancePageIds)[number];
export type DiscoverPageId = (typeof discoverPageIds)[number];
export type SettingsSubPageId = (typeof settingsPageIds)[number];

export type PageId =
  | 'home'
  | 'instances'
  | InstancePageId
  | DiscoverPageId
  | 'customization'
  | 'settings'
  | SettingsSubPageId
  | 'discord'
  | 'downloads'
  | 'manual-install'
  | 'profile';

export const allPageIds: readonly PageId[] = [
  'home',
  'instances',
  ...instancePageIds,
  ...discoverPageIds,
  'customization',
  'settings',
  ...settingsPageIds,
  'discord',
  'downloads',
  'manual-install',
  'profile',
];

export type SidebarEntry = 'home' | 'instances' | 'mods' | 'customization' | 'settings';

export interface NavItem<P extends PageId = PageId> {
  page: P;
  label: string;
}

export interface SidebarItem extends NavItem<SidebarEntry> {
  icon: IconName;
}

export const sidebarItems: readonly SidebarItem[] = [
  { page: 'home', label: translate('Strona główna'), icon: 'home' },
  { page: 'instances', label: translate('Instancje'), icon: 'layers' },
  { page: 'mods', label: translate('Odkrywaj'), icon: 'puzzle' },
  { page: 'customization', label: translate('Personalizacja'), icon: 'user' },
  { page: 'settings', label: translate('Ustawienia'), icon: 'settings' },
];

export const instanceTabs: readonly NavItem<InstancePageId>[] = [
  { page: 'instance', label: translate('Przegląd') },
  { page: 'instance-mods', label: translate('Mody') },
  { page: 'resources', label: translate('Zasoby') },
  { page: 'backups', label: translate('Kopie zapasowe') },
  { page: 'instance-tools', label: translate('Narzędzia instancji') },
];

export const discoverTabs: readonly NavItem<DiscoverPageId>[] = [
  { page: 'mods', label: translate('Mody') },
  { page: 'packs', label: translate('Paczki modów') },
  { page: 'discover-shaders', label: translate('Shadery') },
  { page: 'discover-textures', label: translate('Paczki tekstur') },
];

export const settingsPages: readonly NavItem<SettingsSubPageId>[] = [
  { page: 'appearance', label: translate('Wygląd') },
  { page: 'advanced', label: translate('Zaawansowane') },
  // The runtime's name reads the same in every language.
  { page: 'java', label: 'Java' },
  { page: 'tools', label: translate('Diagnostyka') },
  { page: 'security', label: translate('Bezpieczeństwo') },
  { page: 'updates', label: translate('Aktualizacje') },
];

export function isPageId(value: unknown): value is PageId {
  return typeof value === 'string' && (allPageIds as readonly string[]).includes(value);
}

export function isInstancePage(page: PageId): page is InstancePageId {
  return (instancePageIds as readonly string[]).includes(page);
}

export function isDiscoverPage(page: PageId): page is DiscoverPageId {
  return (discoverPageIds as readonly string[]).includes(page);
}

export function isSettingsSubPage(page: PageId): page is SettingsSubPageId {
  return (settingsPageIds as readonly string[]).includes(page);
}

/** The sidebar entry lit on a page; the download and account pages light none. */
export function sidebarEntryOf(page: PageId): SidebarEntry | null {
  if (page === 'home') return 'home';
  if (page === 'instances' || isInstancePage(page)) return 'instances';
  if (isDiscoverPage(page)) return 'mods';
  if (page === 'customization') return 'customization';
  if (page === 'settings' || page === 'discord' || isSettingsSubPage(page)) return 'settings';
  return null;
}

const fixedTitles: Partial<Record<PageId, string>> = {
  profile: translate('Konto'),
  downloads: translate('Pobieranie'),
  'manual-install': translate('Instalacja ręczna'),
  discord: 'Discord',
  packs: translate('Odkrywaj'),
  'discover-shaders': translate('Odkrywaj'),
  'discover-textures': translate('Odkrywaj'),
};

/** The level-one heading of a sub-page. */
export function pageTitle(page: PageId, selectedName: string | null): string {
  if (isInstancePage(page)) return selectedName ?? translate('Instancje');
  if (isSettingsSubPage(page)) return settingsPages.find((item) => item.page === page)!.label;
  const fixed = fixedTitles[page];
  if (fixed !== undefined) return fixed;
  return sidebarItems.find((item) => item.page === page)?.label ?? '';
}

/** The pages that show the Discord panel: its model polls there, and the consent banner keeps away. */
export function showsDiscordPanel(page: PageId): boolean {
  return page === 'settings' || page === 'discord';
}

/** The pages on which the download-queue model polls faster. */
export function isQueuePage(page: PageId): boolean {
  return page === 'downloads' || page === 'java' || page === 'manual-install';
}

/** The pages whose opening loads the version catalog when none is held. */
export function needsCatalog(page: PageId): boolean {
  return page === 'instances' || page === 'downloads' || page === 'manual-install';
}
