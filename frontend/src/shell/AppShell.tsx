// The page's root: it owns the page store, the current page id, the statuses, the
// models, the toast and the dialog, draws the frame and picks the view by page id.
// The core pushes nothing, so the root polls.

import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { ColorStudio } from '../shared/ColorStudio';
import { Fold } from '../shared/Fold';
import { Icon } from '../shared/Icon';
import { errorText, invokeCommand } from '../shared/invoke';
import {
  profilesToShow,
  rememberLastInstance,
  updatePreferences,
  type ProfileStore,
  type StoredProfile,
} from '../shared/store';
import { accentProperties } from '../shared/theming';
import { translate, type StartPage } from '../shared/translate';
import { useProfileStore } from '../shared/useProfileStore';
import { loadActiveSkin, storeActiveSkin } from './activeSkin';
import { Banners, Sidebar, SubpageFrame, TopBar } from './Frame';
import { applyGameStatus } from './gameStatus';
import { useDiscordModel } from './models/discordModel';
import { useQueueModel } from '../downloads/queueModel';
import { useUpdateModel } from './models/updateModel';
import { DeleteConfirmation, DialogFrame, Toast } from './Overlays';
import { catalogSourceOf, dialogBodyFor, pageModules, viewFor } from './pageModules';
import { isInstancePage, isQueuePage, needsCatalog, showsDiscordPanel, type PageId } from './pages';
import { isGameBusy, type AccountStatus, type CoreProfile, type GameStatus, type PackInstallResult, type SkinData, type VersionEntry } from './records';
import { startStatusPoll } from './statusPoll';
import { useToast } from './useToast';
import type {
  CatalogState,
  DialogActions,
  DialogBodyProps,
  FormPreset,
  LibraryFilters,
  ModalKind,
  PageModule,
  PageViewProps,
  VersionDetailsDisplay,
} from './viewProps';

export interface AppShellProps {
  startPage: StartPage;
  /** The page groups' views; the built ones by default. */
  modules?: readonly PageModule[];
}

const initialFilters: LibraryFilters = { query: '', loaderFilter: '', versionFilter: '', favoritesOnly: false, sortOrder: 'recent' };
const initialManualInstallVersion = '1.21.11';

function coreProfileOf(profile: StoredProfile): CoreProfile {
  return { id: profile.id, name: profile.name, version: profile.version, loader: profile.loader, ram: profile.ram };
}

function hasId(entry: unknown, id: string): boolean {
  return typeof entry === 'object' && entry !== null && (entry as { id?: unknown }).id === id;
}

function failureMessage(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return '';
}

function Placeholder() {
  return (
    <section className="panel">
      <p className="muted">{translate('Niedostępny w becie')}</p>
    </section>
  );
}

export function AppShell({ startPage, modules = pageModules }: AppShellProps) {
  const { store, setStore, storageFailed } = useProfileStore();
  const [page, setPage] = useState<PageId>(startPage);
  const [selectedInstance, setSelectedInstance] = useState('');
  const [filters, setFiltersState] = useState<LibraryFilters>(initialFilters);
  const [gameStatus, setGameStatus] = useState<GameStatus | null>(null);
  const [accountStatus, setAccountStatus] = useState<AccountStatus | null>(null);
  const [accountSkin, setAccountSkin] = useState<SkinData | null>(null);
  const [activeSkin, setActiveSkinState] = useState<SkinData | null>(() => loadActiveSkin());
  const catalogSource = useMemo(() => catalogSourceOf(modules), [modules]);
  const [catalog, setCatalog] = useState<CatalogState>(() => ({ catalog: catalogSource.loadCached(), state: 'idle', error: '' }));
  const [versionDetails, setVersionDetails] = useState<VersionDetailsDisplay | null>(null);
  const [notificationsOpen, setNotificationsOpen] = useState(false);
  const [dismissedUpdate, setDismissedUpdate] = useState('');
  const [launchError, setLaunchError] = useState('');
  const [prepareWarning, setPrepareWarning] = useState('');
  const [manualInstallVersion, setManualInstallVersion] = useState(initialManualInstallVersion);
  const [toast, showToast] = useToast();
  const [modal, setModal] = useState<ModalKind | null>(null);
  const [dialogProfile, setDialogProfile] = useState<StoredProfile | null>(null);
  const [dialogPreset, setDialogPreset] = useState<FormPreset | null>(null);
  const [formSaving, setFormSavingState] = useState(false);

  const searchRef = useRef<HTMLInputElement>(null);
  const fullscreenRunning = useRef(false);
  const catalogLoading = useRef(false);
  const formSavingRef = useRef(false);
  const detailsRequest = useRef(0);
  const gameStatusText = useRef('');
  const accountStatusText = useRef('');
  const alive = useRef(true);
  const catalogRef = useRef(catalog.catalog);
  catalogRef.current = catalog.catalog;

  const queue = useQueueModel(isQueuePage(page));
  const update = useUpdateModel();
  const discord = useDiscordModel(showsDiscordPanel(page));

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const profiles = useMemo(() => profilesToShow(store.instances), [store.instances]);
  const selectedProfile = useMemo(
    () => (selectedInstance === '' ? null : (profiles.find((profile) => profile.id === selectedInstance) ?? null)),
    [profiles, selectedInstance],
  );

  const setFilters = useCallback((patch: Partial<LibraryFilters>) => setFiltersState((current) => ({ ...current, ...patch })), []);
  const clearFilters = useCallback(
    () => setFiltersState((current) => ({ ...initialFilters, sortOrder: current.sortOrder })),
    [],
  );

  const loadCatalog = useCallback(() => {
    if (catalogLoading.current) return;
    catalogLoading.current = true;
    setCatalog((current) => ({ ...current, state: 'loading', error: '' }));
    catalogSource
      .refresh()
      .then(
        (fresh) => alive.current && setCatalog({ catalog: fresh, state: 'fresh', error: '' }),
        (failure) =>
          alive.current &&
          setCatalog((current) => ({
            ...current,
            state: 'error',
            error: failureMessage(failure) || 'Nie można połączyć się z Mojang.',
          })),
      )
      .finally(() => {
        catalogLoading.current = false;
      });
  }, [catalogSource]);

  const navigateTo = useCallback(
    (target: PageId) => {
      setPage(target);
      clearFilters();
      setNotificationsOpen(false);
      if (needsCatalog(target) && catalogRef.current === null) loadCatalog();
    },
    [clearFilters, loadCatalog],
  );

  useEffect(() => {
    try {
      window.scrollTo({ top: 0 });
    } catch {
      // A view without a scrolling window has nothing to reset.
    }
  }, [page]);

  const openInstance = useCallback(
    (profile: StoredProfile, target: PageId = 'instance') => {
      rememberLastInstance(profile.id);
      setSelectedInstance(profile.id);
      navigateTo(target);
    },
    [navigateTo],
  );

  const handleGameStatus = useCallback(
    (status: GameStatus) => {
      const text = JSON.stringify(status);
      if (text !== gameStatusText.current) {
        gameStatusText.current = text;
        setGameStatus(status);
      }
      setStore((current) => applyGameStatus(current, status));
    },
    [setStore],
  );

  // The status poll lives as long as the root.
  const onPollAnswer = useRef<(game: GameStatus, account: AccountStatus) => void>(() => undefined);
  onPollAnswer.current = (game, account) => {
    handleGameStatus(game);
    const text = JSON.stringify(account);
    if (text !== accountStatusText.current) {
      accountStatusText.current = text;
      setAccountStatus(account);
    }
  };
  useEffect(() => startStatusPoll({ onAnswer: (game, account) => onPollAnswer.current(game, account) }), []);

  // The account's skin follows its sign-in; a late answer for an older state is dropped.
  const skinKey = accountStatus
    ? JSON.stringify([accountStatus.signedIn === true, accountStatus.name ?? null, accountStatus.busy === true])
    : '';
  useEffect(() => {
    setAccountSkin(null);
    if (accountStatus === null || accountStatus.signedIn !== true || accountStatus.busy === true) return;
    let current = true;
    invokeCommand<SkinData>('nolt_account_skin').then(
      (skin) => current && setAccountSkin(skin),
      () => undefined,
    );
    return () => {
      current = false;
    };
    // Only the three fields named in the key restart the fetch.
  }, [skinKey]);

  // Once per page load, the instance folders of the stored profiles, one at a time.
  const prepared = useRef(false);
  const initialStore = useRef<ProfileStore>(store);
  useEffect(() => {
    if (prepared.current) return;
    prepared.current = true;
    void (async () => {
      const failed: string[] = [];
      for (const profile of profilesToShow(initialStore.current.instances)) {
        try {
          await invokeCommand('nolt_sync_instance', { profile: coreProfileOf(profile) });
        } catch {
          failed.push(profile.name);
        }
      }
      if (failed.length > 0 && alive.current) {
        setPrepareWarning(
          translate('Nie udało się automatycznie przygotować folderów: ') +
            failed.join(', ') +
            translate('. Otwórz status instancji i ponów próbę.'),
        );
      }
    })();
  }, []);

  const toggleFullscreen = useCallback(() => {
    if (fullscreenRunning.current) return;
    fullscreenRunning.current = true;
    invokeCommand('nolt_toggle_fullscreen')
      .catch((failure) => {
        if (alive.current) showToast(translate('Pełny ekran: ') + errorText(failure));
      })
      .finally(() => {
        fullscreenRunning.current = false;
      });
  }, [showToast]);

  const setActiveSkin = useCallback((skin: SkinData | null) => {
    storeActiveSkin(skin);
    setActiveSkinState(skin);
  }, []);

  const showVersionDetails = useCallback(
    (entry: VersionEntry) => {
      const request = ++detailsRequest.current;
      setVersionDetails({ version: entry.id, result: null, error: '' });
      const fetchDetails = catalogSource.fetchDetails;
      if (!fetchDetails) return;
      fetchDetails(entry).then(
        (result) => alive.current && request === detailsRequest.current && setVersionDetails({ version: entry.id, result, error: '' }),
        (failure) =>
          alive.current &&
          request === detailsRequest.current &&
          setVersionDetails({
            version: entry.id,
            result: null,
            error: failureMessage(failure) || 'Nie udało się pobrać metadanych.',
          }),
      );
    },
    [catalogSource],
  );
  const dropVersionDetails = useCallback(() => {
    detailsRequest.current += 1;
    setVersionDetails(null);
  }, []);

  const setFormSaving = useCallback((saving: boolean) => {
    formSavingRef.current = saving;
    setFormSavingState(saving);
  }, []);
  // A saving flag belongs to the dialog that set it: a dialog that closes or gives way
  // to another never leaves the next one undismissable.
  const showDialog = useCallback(
    (kind: ModalKind | null, profile?: StoredProfile | null, preset: FormPreset | null = null) => {
      setFormSaving(false);
      setDialogPreset(preset);
      if (profile !== undefined) setDialogProfile(profile);
      setModal(kind);
    },
    [setFormSaving],
  );
  const closeDialog = useCallback(() => showDialog(null), [showDialog]);
  const dialogs: DialogActions = useMemo(
    () => ({
      openNew: () => showDialog('new', null),
      openNewFrom: (preset) => showDialog('new', null, preset),
      openEdit: (profile) => showDialog('edit', profile),
      openDelete: (profile) => showDialog('delete', profile),
      openReadiness: (profile) => {
        if (profile) rememberLastInstance(profile.id);
        showDialog('info', profile);
      },
      closeDialog,
      setFormSaving,
    }),
    [closeDialog, setFormSaving, showDialog],
  );

  const onPackInstalled = useCallback(
    ({ profile, fabricVersion, files }: PackInstallResult) => {
      setStore((current) => ({
        ...current,
        instances: [...current.instances.filter((entry) => !hasId(entry, profile.id)), { ...profile, fabricVersion }],
      }));
      rememberLastInstance(profile.id);
      navigateTo('instances');
      showToast(
        translate('Przygotowano ') + String(files) + translate(' plików paczki. Gra i dokładny Fabric Loader pozostają do przygotowania.'),
      );
    },
    [navigateTo, setStore, showToast],
  );

  const onBackupRecovered = useCallback(
    (profile: CoreProfile) =>
      setStore((current) => {
        const removed = current.instances.find((entry) => hasId(entry, profile.id));
        const base = typeof removed === 'object' && removed !== null ? removed : {};
        return {
          ...current,
          instances: [...current.instances.filter((entry) => !hasId(entry, profile.id)), { ...base, ...profile }],
        };
      }),
    [setStore],
  );

  const onModInstalled = useCallback(
    (profileId: string) => {
      const profile = profiles.find((candidate) => candidate.id === profileId);
      if (profile) openInstance(profile, 'instance-mods');
    },
    [openInstance, profiles],
  );

  const onQuery = useCallback(
    (text: string) => {
      setFilters({ query: text });
      // Typing elsewhere opens the library directly, keeping the text and the filters.
      if (page !== 'home' && page !== 'instances') setPage('instances');
    },
    [page, setFilters],
  );

  // One key listener for the window.
  const keyState = useRef({ toggleFullscreen, closeDialog, dropVersionDetails });
  keyState.current = { toggleFullscreen, closeDialog, dropVersionDetails };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'F11') {
        event.preventDefault();
        if (!event.repeat) keyState.current.toggleFullscreen();
        return;
      }
      if (event.key === 'Escape' && !formSavingRef.current) {
        keyState.current.closeDialog();
        setNotificationsOpen(false);
        keyState.current.dropVersionDetails();
      }
      if (event.key === 'k' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        searchRef.current?.focus();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const gameBusy = isGameBusy(gameStatus);
  const updateVersion = update.available && update.release ? update.release.version : null;

  const viewProps: PageViewProps = {
    page,
    store,
    setStore,
    storageFailed,
    profiles,
    selectedProfile,
    navigateTo,
    openInstance,
    showToast,
    dialogs,
    filters,
    setFilters,
    clearFilters,
    gameStatus,
    accountStatus,
    gameBusy,
    handleGameStatus,
    setLaunchError,
    catalog,
    loadCatalog,
    versionDetails,
    showVersionDetails,
    dropVersionDetails,
    manualInstallVersion,
    setManualInstallVersion,
    queue,
    update,
    discord,
    accountSkin,
    setAccountSkin,
    activeSkin,
    setActiveSkin,
    onPackInstalled,
    onModInstalled,
    onBackupRecovered,
  };

  const render = (target: PageId, fallback: ReactNode = <Placeholder />): ReactNode => {
    const View = viewFor(target, modules);
    return View ? <View {...viewProps} page={target} /> : fallback;
  };

  const content = (): ReactNode => {
    switch (page) {
      case 'instance-mods':
      case 'resources':
        // A fresh view for each instance.
        return <div key={selectedInstance}>{render(page)}</div>;
      case 'instance-tools':
        return (
          <>
            {render(page)}
            {selectedProfile && (
              <div>
                <button type="button" className="danger" onClick={() => dialogs.openDelete(selectedProfile)}>
                  {translate('Usuń profil')}
                </button>
              </div>
            )}
          </>
        );
      case 'profile':
        return (
          <>
            {render(page)}
            <section className="panel">
              <div className="panel-head">
                <h2>Skin</h2>
              </div>
              <button type="button" className="ghost" onClick={() => navigateTo('customization')}>
                {translate('Otwórz personalizację')}
              </button>
            </section>
          </>
        );
      case 'appearance':
        return render(
          page,
          <section className="panel settings-panel">
            <h2>{translate('Kolor akcentu')}</h2>
            <ColorStudio
              color={store.preferences.accent}
              onChange={(accent) => setStore((current) => updatePreferences(current, { accent }))}
            />
          </section>,
        );
      case 'java':
        return (
          <>
            {render('java')}
            <Fold title={translate('Pobieranie')}>{render('downloads')}</Fold>
          </>
        );
      case 'downloads':
        return (
          <>
            {render('downloads')}
            <div>
              <button type="button" className="ghost" onClick={() => navigateTo('manual-install')}>
                {translate('Instalacja ręczna')}
                <Icon name="arrow" size={17} />
              </button>
            </div>
          </>
        );
      case 'manual-install':
        return (
          <>
            <div>
              <button type="button" className="ghost small" onClick={() => navigateTo('downloads')}>
                {translate('Pobieranie')}
              </button>
            </div>
            {render('manual-install')}
          </>
        );
      default:
        return render(page);
    }
  };

  const readinessActions: DialogBodyProps['readinessActions'] = {
    download: (profile) => {
      setManualInstallVersion(profile.version);
      dropVersionDetails();
      closeDialog();
      navigateTo('manual-install');
    },
    java: () => {
      closeDialog();
      navigateTo('java');
    },
    account: () => {
      closeDialog();
      navigateTo('profile');
    },
  };

  const dialogBody = (): ReactNode => {
    if (modal === null) return null;
    if (modal === 'delete') {
      if (!dialogProfile) return null;
      const id = dialogProfile.id;
      return (
        <DeleteConfirmation
          name={dialogProfile.name}
          onCancel={closeDialog}
          onConfirm={() => {
            setStore((current) => ({ ...current, instances: current.instances.filter((entry) => !hasId(entry, id)) }));
            closeDialog();
            navigateTo('instances');
            showToast(translate('Usunięto profil.'));
          }}
        />
      );
    }
    if (modal === 'info' && !dialogProfile) return null;
    const Body = dialogBodyFor(modal, modules);
    if (!Body) return <Placeholder />;
    return (
      <Body
        key={modal === 'info' ? dialogProfile?.id : undefined}
        {...viewProps}
        kind={modal}
        profile={dialogProfile}
        saving={formSaving}
        preset={dialogPreset}
        readinessActions={readinessActions}
      />
    );
  };

  const { preferences } = store;
  const classes = ['app', preferences.compact === true && 'compact', preferences.motion === false && 'no-motion'];

  return (
    <div className={classes.filter(Boolean).join(' ')} style={accentProperties(preferences.accent) as CSSProperties}>
      <Sidebar page={page} navigateTo={navigateTo} />
      <div className="shell">
        <TopBar
          query={filters.query}
          onQuery={onQuery}
          searchRef={searchRef}
          queueCount={queue.activeCount}
          updateVersion={updateVersion}
          notificationsOpen={notificationsOpen}
          toggleNotifications={() => setNotificationsOpen((open) => !open)}
          navigateTo={navigateTo}
          toggleFullscreen={toggleFullscreen}
        />
        <main className="main">
          <Banners
            page={page}
            discord={discord}
            updateVersion={updateVersion}
            dismissedUpdate={dismissedUpdate}
            dismissUpdate={setDismissedUpdate}
            launchError={launchError}
            clearLaunchError={() => setLaunchError('')}
            prepareWarning={prepareWarning}
            storageFailed={storageFailed}
            navigateTo={navigateTo}
          />
          {page === 'home' ? (
            render('home')
          ) : (
            <SubpageFrame
              page={page}
              selectedProfile={selectedProfile}
              navigateTo={navigateTo}
              headingActions={
                page === 'instances' ? (
                  <button type="button" className="primary" onClick={dialogs.openNew}>
                    <Icon name="plus" />
                    {translate('Nowa instancja')}
                  </button>
                ) : undefined
              }
            >
              {isInstancePage(page) && !selectedProfile ? null : content()}
            </SubpageFrame>
          )}
        </main>
      </div>
      <Toast text={toast} />
      {modal !== null && (
        <DialogFrame kind={modal} saving={formSaving} onClose={closeDialog}>
          {dialogBody()}
        </DialogFrame>
      )}
    </div>
  );
}
