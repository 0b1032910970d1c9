// The settings group: the page's own preferences, the language, and the doors to the
// tools of other subsystems. Every control writes its preference at once; there is no
// save button. Views of other subsystems come in through `renderNeighbour`.

import type { ReactNode } from 'react';
import { ColorStudio } from '../shared/ColorStudio';
import { Icon } from '../shared/Icon';
import { profilesToShow, updatePreferences, type Panorama, type Preferences, type ProfileStore } from '../shared/store';
import { changeLanguage, storedLanguage, translate } from '../shared/translate';
import { settingsPages } from '../shell/pages';
import { DataMigrationPanel } from './DataMigrationPanel';
import { downloadDiagnosticsReport } from './diagnostics';
import { exportProfiles } from './profilesExport';

// The other pages of the group ("java", "security", "profile", "updates") show the views
// of their own subsystems; the shell frames them.
export const settingsPageIds = ['settings', 'advanced', 'appearance', 'tools'] as const;
export type SettingsPageId = (typeof settingsPageIds)[number];

/** A view of another subsystem that a settings page embeds. */
export type NeighbourView = { kind: 'discord' } | { kind: 'crash-log' };

export interface SettingsPageProps {
  page: SettingsPageId;
  store: ProfileStore;
  setStore: (update: (current: ProfileStore) => ProfileStore) => void;
  /** True while the latest write of the page store failed. */
  storageFailed: boolean;
  /** The number of versions in the held game version catalog; null when none is held. */
  catalogVersions: number | null;
  navigateTo: (page: string) => void;
  showToast: (text: string) => void;
  /** Draws another subsystem's view; until it exists the place stays empty. */
  renderNeighbour?: (view: NeighbourView) => ReactNode;
  /** Reloads the page after a language change. */
  reload?: () => void;
}

/** The group's sub-pages that the advanced page links, in the sub-navigation's order. */
const advancedLinks = settingsPages.filter((entry) => entry.page !== 'advanced' && entry.page !== 'appearance');

const panoramaOptions: readonly { value: Panorama; label: string }[] = [
  { value: 'animated', label: translate('Filmowa panorama (ruch)') },
  { value: 'still', label: translate('Filmowa panorama (statyczna)') },
  { value: 'classic', label: translate('Klasyczna panorama 3D') },
  { value: 'evening', label: translate('Złota godzina (nieruchoma)') },
  { value: 'minimal', label: translate('Minimalistyczne') },
];

const reloadWindow = () => window.location.reload();

export function SettingsPage(props: SettingsPageProps) {
  const neighbour = (view: NeighbourView) => props.renderNeighbour?.(view) ?? null;
  switch (props.page) {
    case 'settings':
      return <MainSettings {...props} neighbour={neighbour} />;
    case 'advanced':
      return <AdvancedSettings {...props} />;
    case 'appearance':
      return <AppearanceSettings {...props} />;
    case 'tools':
      return <ToolsPage {...props} neighbour={neighbour} />;
  }
}

type WithNeighbour = SettingsPageProps & { neighbour: (view: NeighbourView) => ReactNode };

function preferenceSetter(props: SettingsPageProps) {
  return (patch: Partial<Preferences>) => props.setStore((current) => updatePreferences(current, patch));
}

function MainSettings(props: WithNeighbour) {
  const setPreference = preferenceSetter(props);
  const { preferences } = props.store;
  const chooseLanguage = (choice: string) => {
    if (!changeLanguage(choice, props.reload ?? reloadWindow)) props.showToast(translate('Nie udało się zapisać języka.'));
  };
  return (
    <>
      {props.neighbour({ kind: 'discord' })}
      <section className="panel settings-panel">
        <div className="setting">
          <b>{translate('Aktualizacje NOLT')}</b>
          <button type="button" className="ghost small" onClick={() => props.navigateTo('updates')}>
            {translate('Aktualizacje')}
          </button>
        </div>
      </section>
      <DataMigrationPanel />
      <section className="panel settings-panel">
        <div className="setting">
          <span>{translate('Język launchera')}</span>
          <select
            aria-label={translate('Język launchera')}
            value={storedLanguage}
            onChange={(event) => chooseLanguage(event.currentTarget.value)}
          >
            <option value="system">{translate('Język systemu')}</option>
            <option value="pl">Polski</option>
            <option value="en">English</option>
          </select>
        </div>
        <button type="button" className="ghost" onClick={() => props.navigateTo('appearance')}>
          {translate('Wygląd')} <Icon name="arrow" />
        </button>
        <div className="setting">
          <span>{translate('Tło strony głównej')}</span>
          <select
            aria-label={translate('Tło strony głównej')}
            value={preferences.panorama}
            onChange={(event) => setPreference({ panorama: event.currentTarget.value as Panorama })}
          >
            {panoramaOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </div>
        <div className="setting">
          <span>
            {translate('Domyślna pamięć RAM')}
            <small>{translate('Wartość dla nowych profili, nie rzeczywisty pomiar.')}</small>
          </span>
          <div className="ram-control">
            <input
              type="range"
              min={1}
              max={16}
              step={1}
              aria-label={translate('Domyślna pamięć RAM')}
              value={String(preferences.ram)}
              onChange={(event) => setPreference({ ram: Number(event.currentTarget.value) })}
            />
            <b>{`${String(preferences.ram)} GB`}</b>
          </div>
        </div>
      </section>
      <button type="button" className="ghost" onClick={() => props.navigateTo('advanced')}>
        {translate('Zaawansowane')} <Icon name="arrow" />
      </button>
    </>
  );
}

function AdvancedSettings(props: SettingsPageProps) {
  const setPreference = preferenceSetter(props);
  const { preferences } = props.store;
  return (
    <section className="panel settings-panel">
      <label className="setting">
        <span>{translate('Tryb kompaktowy')}</span>
        <input
          type="checkbox"
          checked={preferences.compact === true}
          onChange={(event) => setPreference({ compact: event.currentTarget.checked })}
        />
      </label>
      <label className="setting">
        <span>{translate('Animacje')}</span>
        <input
          type="checkbox"
          checked={preferences.motion !== false}
          onChange={(event) => setPreference({ motion: event.currentTarget.checked })}
        />
      </label>
      <div className="ux-advanced-links">
        {advancedLinks.map((link) => (
          <button key={link.page} type="button" className="ghost" onClick={() => props.navigateTo(link.page)}>
            {link.label} <Icon name="arrow" size={16} />
          </button>
        ))}
      </div>
    </section>
  );
}

function AppearanceSettings(props: SettingsPageProps) {
  const setPreference = preferenceSetter(props);
  return (
    <section className="panel settings-panel">
      <h2>{translate('Kolor akcentu')}</h2>
      <ColorStudio color={props.store.preferences.accent} onChange={(accent) => setPreference({ accent })} />
    </section>
  );
}

function ToolsPage(props: WithNeighbour) {
  const { store, storageFailed, catalogVersions, showToast, navigateTo } = props;
  const profiles = profilesToShow(store.instances).length;
  const downloadReport = () => {
    try {
      downloadDiagnosticsReport({
        scope: 'app',
        profiles,
        localStorageAvailable: !storageFailed,
        catalogEntries: catalogVersions ?? undefined,
        panorama: store.preferences.panorama,
      });
      showToast(translate('Przygotowano raport diagnostyczny.'));
    } catch {
      showToast(translate('Nie udało się przygotować eksportu.'));
    }
  };
  const openRow = (label: string, button: string, page: string) => (
    <div className="setting">
      <span>{label}</span>
      <button type="button" className="ghost small" onClick={() => navigateTo(page)}>
        {button}
      </button>
    </div>
  );
  return (
    <>
      <section className="panel settings-panel">
        <h2>
          <Icon name="tool" /> {translate('Diagnostyka prototypu')}
        </h2>
        <div className="setting">
          <span>{translate('Zapis ustawień lokalnych')}</span>
          {storageFailed ? (
            <span className="feature-state pending">{translate('Błąd')}</span>
          ) : (
            <span className="feature-state">{translate('Dostępny')}</span>
          )}
        </div>
        <div className="setting">
          <span>{translate('Liczba profili')}</span>
          <b>{profiles}</b>
        </div>
        <div className="setting">
          <span>{translate('Katalog Mojang')}</span>
          <b>{catalogVersions === null ? translate('Niepobrany') : `${catalogVersions}${translate(' wersji')}`}</b>
        </div>
        {openRow(translate('Instalator plików Vanilla'), translate('Otwórz'), 'downloads')}
        {openRow(translate('Środowisko Java'), translate('Otwórz'), 'java')}
        {openRow(translate('Autoryzacja Microsoft'), translate('Konfiguracja'), 'profile')}
        <button type="button" className="primary" onClick={() => exportProfiles(store, showToast)}>
          <Icon name="download" /> {translate('Eksportuj ustawienia i profile')}
        </button>
        <div className="diagnostic-export">
          <p>
            {translate(
              'Raport diagnostyczny zawiera tylko podstawowe liczniki i stan funkcji. Nie zawiera nazw, ścieżek, logów, skinów ani danych konta.',
            )}
          </p>
          <button type="button" className="ghost small" onClick={downloadReport}>
            {translate('Pobierz raport diagnostyczny')}
          </button>
        </div>
      </section>
      {props.neighbour({ kind: 'crash-log' })}
    </>
  );
}
