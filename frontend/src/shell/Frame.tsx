// The fixed frame around every page: sidebar, top bar with its notifications, the
// banners and the sub-page frame (back button, heading, tabs).

import { type ReactNode, type RefObject } from 'react';
import { Icon } from '../shared/Icon';
import { translate } from '../shared/translate';
import type { StoredProfile } from '../shared/store';
import {
  discoverTabs,
  instanceTabs,
  isDiscoverPage,
  isInstancePage,
  isSettingsSubPage,
  pageTitle,
  showsDiscordPanel,
  sidebarEntryOf,
  sidebarItems,
  type NavItem,
  type PageId,
} from './pages';
import type { DiscordModel } from './viewProps';

const productInitial = 'N';

export function Sidebar({ page, navigateTo }: { page: PageId; navigateTo: (page: PageId) => void }) {
  const lit = sidebarEntryOf(page);
  return (
    <aside className="sidebar">
      <div className="brand">
        <div className="brand-cube">
          <Icon name="box" size={40} />
        </div>
        <div>
          <div className="brand-name">
            NOLT <b>Client</b>
          </div>
          <small>{translate('Minecraft Launcher')}</small>
        </div>
      </div>
      <nav aria-label="Menu">
        {sidebarItems.map((item) => (
          <button
            type="button"
            key={item.page}
            className={item.page === lit ? 'nav-item active' : 'nav-item'}
            aria-current={item.page === lit ? 'page' : undefined}
            onClick={() => navigateTo(item.page)}
          >
            <Icon name={item.icon} size={23} />
            <span>{item.label}</span>
          </button>
        ))}
      </nav>
      <div className="sidebar-bottom brand-footer clean-footer">
        <div className="version">
          <span className="dot" />
          <div>
            <strong>NOLT 1.0.0</strong>
            <small>Closed Beta · RC</small>
          </div>
        </div>
      </div>
    </aside>
  );
}

export interface TopBarProps {
  query: string;
  onQuery: (text: string) => void;
  searchRef: RefObject<HTMLInputElement | null>;
  queueCount: number;
  updateVersion: string | null;
  notificationsOpen: boolean;
  toggleNotifications: () => void;
  navigateTo: (page: PageId) => void;
  toggleFullscreen: () => void;
}

export function TopBar(props: TopBarProps) {
  const { query, onQuery, searchRef, queueCount, updateVersion, notificationsOpen, navigateTo } = props;
  return (
    <header className="topbar ux-topbar">
      <label className="search">
        <Icon name="search" size={18} />
        <input
          ref={searchRef}
          type="text"
          value={query}
          placeholder={translate('Szukaj instancji…')}
          aria-label={translate('Szukaj instancji')}
          onChange={(event) => onQuery(event.target.value)}
        />
        <kbd>Ctrl K</kbd>
      </label>
      <div className="topbar-right">
        <button
          type="button"
          className="icon-button queue-topbar"
          title={translate('Pobieranie')}
          aria-label={translate('Otwórz pobieranie')}
          onClick={() => navigateTo('downloads')}
        >
          <Icon name="download" />
          {queueCount > 0 && <span className="queue-count">{queueCount}</span>}
        </button>
        <button
          type="button"
          className="icon-button"
          title={translate('Pełny ekran (F11)')}
          aria-label={translate('Przełącz pełny ekran')}
          onClick={props.toggleFullscreen}
        >
          <Icon name="fullscreen" />
        </button>
        {updateVersion !== null && (
          <button
            type="button"
            className="icon-button notification queue-topbar"
            aria-label={translate('Powiadomienia')}
            aria-expanded={notificationsOpen}
            onClick={props.toggleNotifications}
          >
            <Icon name="bell" />
            <span className="queue-count">1</span>
          </button>
        )}
        <button type="button" className="avatar-small" aria-label={translate('Profil')} onClick={() => navigateTo('profile')}>
          {productInitial}
        </button>
      </div>
      {notificationsOpen && (
        <div className="notifications panel">
          <h2>{translate('Powiadomienia')}</h2>
          {updateVersion !== null ? (
            <div className="release-notification">
              <p>
                {translate('Dostępna aktualizacja')} · {updateVersion}
              </p>
              <button type="button" className="ghost small" onClick={() => navigateTo('updates')}>
                {translate('Sprawdź aktualizacje')}
              </button>
            </div>
          ) : (
            <p>{translate('Nie ma nowych powiadomień.')}</p>
          )}
          <small>{translate('Wersja robocza 1.0.0')}</small>
        </div>
      )}
    </header>
  );
}

export interface BannersProps {
  page: PageId;
  discord: DiscordModel;
  updateVersion: string | null;
  dismissedUpdate: string;
  dismissUpdate: (version: string) => void;
  launchError: string;
  clearLaunchError: () => void;
  prepareWarning: string;
  storageFailed: boolean;
  navigateTo: (page: PageId) => void;
}

export function Banners(props: BannersProps) {
  const { page, discord, updateVersion } = props;
  const showDiscord = discord.askConsent && !showsDiscordPanel(page);
  const showUpdate = updateVersion !== null && page !== 'updates' && updateVersion !== props.dismissedUpdate;
  return (
    <>
      {showDiscord && (
        <section className="update-banner" aria-label="Discord Rich Presence">
          <div>
            <strong>{translate('Pokazywać aktywność w Discordzie?')}</strong>
            <small>{translate('Discord Rich Presence: gra i czas sesji. Bez nicku, adresu serwera i danych konta.')}</small>
            {discord.error !== '' && <p role="alert">{discord.error}</p>}
          </div>
          <button type="button" className="primary small" disabled={discord.working} onClick={() => discord.toggle(true)}>
            {translate('Włącz Discord')}
          </button>
          <button type="button" className="ghost small" disabled={discord.working} onClick={() => discord.toggle(false)}>
            {translate('Nie teraz')}
          </button>
        </section>
      )}
      {showUpdate && (
        <div className="update-banner" role="status">
          <div>
            <strong>
              {translate('Dostępna aktualizacja')} · NOLT {updateVersion}
            </strong>
            <small>{translate('Sprawdzone podpisem wydanie jest gotowe do pobrania.')}</small>
          </div>
          <button type="button" className="primary small" onClick={() => props.navigateTo('updates')}>
            {translate('Zobacz aktualizację')}
          </button>
          <button
            type="button"
            className="ghost small"
            aria-label={translate('Później')}
            onClick={() => props.dismissUpdate(updateVersion)}
          >
            {translate('Później')}
          </button>
        </div>
      )}
      {props.launchError !== '' && (
        <div className="warning" role="alert">
          <span>{props.launchError}</span>
          <button type="button" className="ghost small" onClick={props.clearLaunchError}>
            ×
          </button>
        </div>
      )}
      {props.prepareWarning !== '' && (
        <div className="warning" role="alert">
          {props.prepareWarning}
        </div>
      )}
      {props.storageFailed && (
        <div className="warning" role="alert">
          {translate('Nie można zapisać danych lokalnie. Zmiany mogą zniknąć po zamknięciu.')}
        </div>
      )}
    </>
  );
}

export interface SubpageFrameProps {
  page: PageId;
  selectedProfile: StoredProfile | null;
  navigateTo: (page: PageId) => void;
  headingActions?: ReactNode;
  children?: ReactNode;
}

function Tabs({ label, tabs, page, navigateTo }: { label: string; tabs: readonly NavItem[]; page: PageId; navigateTo: (page: PageId) => void }) {
  return (
    <div className="section-tabs ux-tabs" role="tablist" aria-label={label}>
      {tabs.map((tab) => (
        <button
          type="button"
          role="tab"
          key={tab.page}
          aria-selected={tab.page === page}
          className={tab.page === page ? 'selected' : undefined}
          onClick={() => navigateTo(tab.page)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
}

export function SubpageFrame({ page, selectedProfile, navigateTo, headingActions, children }: SubpageFrameProps) {
  const instancePage = isInstancePage(page);
  const back = instancePage
    ? { label: translate('Instancje'), target: 'instances' as const }
    : isSettingsSubPage(page) || page === 'discord'
      ? { label: translate('Ustawienia'), target: 'settings' as const }
      : null;
  return (
    <div className="subpage">
      {back && (
        <button type="button" className="ghost small ux-back" onClick={() => navigateTo(back.target)}>
          <Icon name="back" size={17} />
          {back.label}
        </button>
      )}
      <div className="page-heading ux-heading">
        <div>
          <h1>{pageTitle(page, selectedProfile?.name ?? null)}</h1>
          {instancePage && selectedProfile && (
            <small>
              {selectedProfile.version} · {selectedProfile.loader} · {selectedProfile.ram} GB RAM
            </small>
          )}
        </div>
        {headingActions}
      </div>
      {instancePage && selectedProfile && (
        <Tabs label={translate('Instancje')} tabs={instanceTabs} page={page} navigateTo={navigateTo} />
      )}
      {isDiscoverPage(page) && <Tabs label={translate('Odkrywaj')} tabs={discoverTabs} page={page} navigateTo={navigateTo} />}
      {instancePage && !selectedProfile ? (
        <section className="panel">
          <button type="button" className="primary" onClick={() => navigateTo('instances')}>
            {translate('Wybierz instancję')}
          </button>
        </section>
      ) : (
        children
      )}
    </div>
  );
}
