// What the shell hands to the views of every page group, and how a page group offers
// its views to the shell.
//
// A page group (src/home, src/instances, src/settings, src/discover, ...) offers its
// views by exporting `pageModule` from its `index.ts` (or `index.tsx`):
//
//   import type { PageModule } from '../shell/viewProps';
//   export const pageModule: PageModule = { views: { settings: SettingsPage, tools: ToolsPage } };
//
// The shell picks those modules up at build time; a page without a view shows a plain
// placeholder. A view is rendered inside the sub-page frame (back button, heading and
// tabs), except "home", which fills the main area.

import type { ComponentType } from 'react';
import type { ProfileStore, StoredProfile } from '../shared/store';
import type { PageId } from './pages';
import type {
  AccountStatus,
  CoreProfile,
  DiscordStatus,
  GameStatus,
  PackInstallResult,
  QueueJob,
  SkinData,
  StagedUpdateRecord,
  UpdateCheck,
  UpdateConfiguration,
  VersionCatalog,
  VersionDetails,
  VersionEntry,
} from './records';

export type { PageId } from './pages';

/** The library's search and filter state, held by the root for the page load. */
export interface LibraryFilters {
  query: string;
  loaderFilter: string;
  versionFilter: string;
  favoritesOnly: boolean;
  sortOrder: 'recent' | 'name' | 'time' | 'favorites';
}

/** The page's one download-queue model, polled by the shell. */
export interface QueueModel {
  jobs: readonly QueueJob[];
  /** "Nie można odczytać kolejki: " and the translated error, or "". */
  error: string;
  loaded: boolean;
  /** Reads the queue now unless a read is already running. */
  refresh: () => void;
  /** Jobs that are queued, running or cancelling. */
  activeCount: number;
}

export type UpdateStep = 'check' | 'stage' | 'verify' | 'install' | null;

/** The self-update model; it lives as long as the page. */
export interface UpdateModel {
  configuration: UpdateConfiguration | null;
  configError: string;
  /** The last check's answer. */
  release: UpdateCheck | null;
  stage: StagedUpdateRecord | null;
  error: string;
  working: UpdateStep;
  auto: boolean;
  setAuto: (on: boolean) => void;
  check: () => void;
  download: () => void;
  verify: () => void;
  install: () => void;
  verifiedAgain: boolean;
  /** The last check offered a release that has not expired at the last tick. */
  available: boolean;
}

/** The Discord presence model; it polls only while a page with the Discord panel is shown. */
export interface DiscordModel {
  status: DiscordStatus | null;
  error: string;
  working: boolean;
  checking: boolean;
  askConsent: boolean;
  toggle: (on: boolean) => void;
  refresh: () => void;
}

export type CatalogLoadState = 'idle' | 'loading' | 'fresh' | 'error';

export interface CatalogState {
  catalog: VersionCatalog | null;
  state: CatalogLoadState;
  error: string;
}

/** The details shown for one catalog entry: the latest request's answer only. */
export interface VersionDetailsDisplay {
  version: string;
  result: VersionDetails | null;
  error: string;
}

/** Where the catalog comes from; a page group may offer its own (see `PageModule`). */
export interface CatalogSource {
  loadCached: () => VersionCatalog | null;
  refresh: () => Promise<VersionCatalog>;
  fetchDetails?: (entry: VersionEntry) => Promise<VersionDetails>;
}

export type ModalKind = 'new' | 'edit' | 'delete' | 'info';

/** Values a new-instance form opens with in place of its defaults (duplicate, import). */
export interface FormPreset {
  name: string;
  version: string;
  loader: string;
  ram: number;
  icon?: string;
}

export interface DialogActions {
  openNew: () => void;
  /** The new-instance form filled with `preset`, its download options off. */
  openNewFrom: (preset: FormPreset) => void;
  openEdit: (profile: StoredProfile) => void;
  openDelete: (profile: StoredProfile) => void;
  /** Remembers the instance and opens the launch-readiness dialog. */
  openReadiness: (profile: StoredProfile | null) => void;
  closeDialog: () => void;
  /** The instance form's saving flag: while set, the dialog cannot be dismissed. */
  setFormSaving: (saving: boolean) => void;
}

/** Everything a page view receives. */
export interface PageViewProps {
  page: PageId;
  store: ProfileStore;
  setStore: (update: (current: ProfileStore) => ProfileStore) => void;
  /** True while the latest store save failed. */
  storageFailed: boolean;
  /** The stored entries that views can show, in stored order. */
  profiles: readonly StoredProfile[];
  /** The instance the instance pages show; null before one is chosen or after it was deleted. */
  selectedProfile: StoredProfile | null;

  navigateTo: (page: PageId) => void;
  openInstance: (profile: StoredProfile, page?: PageId) => void;
  showToast: (text: string) => void;
  dialogs: DialogActions;

  filters: LibraryFilters;
  setFilters: (patch: Partial<LibraryFilters>) => void;
  clearFilters: () => void;

  gameStatus: GameStatus | null;
  accountStatus: AccountStatus | null;
  /** True while the game state is "checking" or "running". */
  gameBusy: boolean;
  /** Every game status that reaches the page goes here (poll, launch reply, readiness dialog). */
  handleGameStatus: (status: GameStatus) => void;
  /** Sets the launch-error banner; "" clears it. */
  setLaunchError: (text: string) => void;

  catalog: CatalogState;
  loadCatalog: () => void;
  versionDetails: VersionDetailsDisplay | null;
  showVersionDetails: (entry: VersionEntry) => void;
  dropVersionDetails: () => void;
  manualInstallVersion: string;
  setManualInstallVersion: (version: string) => void;

  queue: QueueModel;
  update: UpdateModel;
  discord: DiscordModel;

  accountSkin: SkinData | null;
  setAccountSkin: (skin: SkinData | null) => void;
  activeSkin: SkinData | null;
  /** Writes or removes the active local skin; throws when the write fails. */
  setActiveSkin: (skin: SkinData | null) => void;

  /** The modpack browser's completion. */
  onPackInstalled: (result: PackInstallResult) => void;
  /** The discover mod browser's completion: opens that profile's mods page. */
  onModInstalled: (profileId: string) => void;
  /** A world-backup recovery made a new instance. */
  onBackupRecovered: (profile: CoreProfile) => void;
}

/** What a dialog body receives beside the page props. */
export interface DialogBodyProps extends PageViewProps {
  kind: ModalKind;
  /** The profile the dialog is about; none for "new". */
  profile: StoredProfile | null;
  saving: boolean;
  /** The values a "new" form opens with; none for the defaults. */
  preset: FormPreset | null;
  /** The launch-readiness dialog's three ways out. */
  readinessActions: {
    download: (profile: { version: string }) => void;
    java: () => void;
    account: () => void;
  };
}

export type PageView = ComponentType<PageViewProps>;
export type DialogBody = ComponentType<DialogBodyProps>;

/** What a page group's `index.ts` exports as `pageModule`. */
export interface PageModule {
  views?: Partial<Record<PageId, PageView>>;
  /** Bodies of the "new", "edit" and "info" dialogs (the shell draws "delete" itself). */
  dialogs?: Partial<Record<Exclude<ModalKind, 'delete'>, DialogBody>>;
  catalogSource?: CatalogSource;
}
