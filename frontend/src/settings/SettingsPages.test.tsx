import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultPreferences, type ProfileStore } from '../shared/store';
import { dispatch, mount, settle, typeInto, type Mounted } from '../testing/render';
import { DataMigrationPanel } from './DataMigrationPanel';
import type { MigrationEnvironment } from './migrationFlow';
import { SettingsPage, type SettingsPageId, type SettingsPageProps } from './SettingsPages';
import { MemoryStorage } from './testStorage';

const language = vi.hoisted(() => ({ stored: 'pl' }));
vi.mock('../shared/translate', async (original) => {
  const actual = await original<typeof import('../shared/translate')>();
  return {
    ...actual,
    get storedLanguage() {
      return language.stored;
    },
  };
});

const profiles = [
  { id: 'a', name: 'A', version: '1.21.4', loader: 'Vanilla', ram: 4 },
  { id: 'b', name: 'B', version: '1.20.1', loader: 'Fabric', ram: 6 },
  'not a profile',
];

interface Harness {
  view: Mounted;
  navigateTo: ReturnType<typeof vi.fn>;
  showToast: ReturnType<typeof vi.fn>;
  reload: ReturnType<typeof vi.fn>;
  store: () => ProfileStore;
}

function renderPage(page: SettingsPageId, extra: Partial<SettingsPageProps> = {}): Harness {
  const navigateTo = vi.fn();
  const showToast = vi.fn();
  const reload = vi.fn();
  let latest: ProfileStore = { instances: profiles, preferences: { ...defaultPreferences } };
  function Host() {
    const [store, setStore] = useState(latest);
    latest = store;
    return (
      <SettingsPage
        page={page}
        store={store}
        setStore={(update) => setStore((current) => update(current))}
        storageFailed={false}
        catalogVersions={null}
        navigateTo={navigateTo}
        showToast={showToast}
        reload={reload}
        {...extra}
      />
    );
  }
  const view = mount(<Host />);
  return { view, navigateTo, showToast, reload, store: () => latest };
}

function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
  });
  dispatch(select, new Event('change', { bubbles: true }));
}

function buttonNamed(root: HTMLElement, text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll('button')].find((button) => button.textContent?.trim() === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

let offered: { name: string; blob: Blob }[];
let mounted: Mounted[] = [];

beforeEach(() => {
  offered = [];
  const blobs = new Map<string, Blob>();
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const address = `blob:test/${blobs.size}`;
    blobs.set(address, blob);
    return address;
  });
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    offered.push({ name: this.download, blob: blobs.get(this.href)! });
  });
});

afterEach(() => {
  mounted.forEach((view) => view.unmount());
  mounted = [];
  vi.restoreAllMocks();
  language.stored = 'pl';
  window.localStorage.setItem('nolt.locale.v1', 'pl');
  window.sessionStorage.clear();
});

function track(harness: Harness): Harness {
  mounted.push(harness.view);
  return harness;
}

describe('settings page', () => {
  it('shows the system choice when no language is stored, and reloads after any choice', () => {
    language.stored = 'system';
    const { view, reload } = track(renderPage('settings'));
    const select = view.container.querySelector<HTMLSelectElement>('select[aria-label="Język launchera"]')!;
    expect(select.value).toBe('system');
    expect([...select.options].map((option) => `${option.value}:${option.text}`)).toEqual([
      'system:Język systemu',
      'pl:Polski',
      'en:English',
    ]);
    choose(select, 'pl');
    expect(window.localStorage.getItem('nolt.locale.v1')).toBe('pl');
    expect(window.sessionStorage.getItem('nolt.open-settings-once')).toBe('1');
    expect(reload).toHaveBeenCalledOnce();
  });

  it('keeps the page and shows the toast when the language cannot be stored', () => {
    const { view, reload, showToast } = track(renderPage('settings'));
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    choose(view.container.querySelector<HTMLSelectElement>('select[aria-label="Język launchera"]')!, 'en');
    expect(reload).not.toHaveBeenCalled();
    expect(showToast).toHaveBeenCalledWith('Nie udało się zapisać języka.');
  });

  it('binds the panorama and the RAM slider, whose figure follows it between 1 and 16', () => {
    const harness = track(renderPage('settings'));
    const panorama = harness.view.container.querySelector<HTMLSelectElement>('select[aria-label="Tło strony głównej"]')!;
    expect([...panorama.options].map((option) => option.value)).toEqual(['animated', 'still', 'classic', 'evening', 'minimal']);
    choose(panorama, 'classic');
    expect(harness.store().preferences.panorama).toBe('classic');

    const slider = harness.view.container.querySelector<HTMLInputElement>('.ram-control input[type="range"]')!;
    expect([slider.min, slider.max, slider.step]).toEqual(['1', '16', '1']);
    typeInto(slider, '16');
    expect(harness.store().preferences.ram).toBe(16);
    expect(harness.view.container.querySelector('.ram-control')!.textContent).toBe('16 GB');
    typeInto(slider, '1');
    expect(harness.store().preferences.ram).toBe(1);
  });

  it('opens the update, appearance and advanced pages', () => {
    const { view, navigateTo } = track(renderPage('settings'));
    buttonNamed(view.container, 'Aktualizacje').click();
    buttonNamed(view.container, 'Wygląd').click();
    buttonNamed(view.container, 'Zaawansowane').click();
    expect(navigateTo.mock.calls.map(([page]) => page)).toEqual(['updates', 'appearance', 'advanced']);
  });
});

describe('advanced and appearance pages', () => {
  it('lists exactly four link buttons and binds the two switches', () => {
    const harness = track(renderPage('advanced'));
    const links = [...harness.view.container.querySelectorAll('.ux-advanced-links button')];
    expect(links.map((button) => button.textContent?.trim())).toEqual(['Java', 'Diagnostyka', 'Bezpieczeństwo', 'Aktualizacje']);
    links.forEach((button) => (button as HTMLButtonElement).click());
    expect(harness.navigateTo.mock.calls.map(([page]) => page)).toEqual(['java', 'tools', 'security', 'updates']);
    const [compact, motion] = harness.view.container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]');
    act(() => compact.click());
    act(() => motion.click());
    expect(harness.store().preferences).toMatchObject({ compact: true, motion: false });
  });

  it('stores the colour the studio reports', () => {
    const harness = track(renderPage('appearance'));
    typeInto(harness.view.container.querySelector<HTMLInputElement>('.hex-control input, input[type="text"]')!, '#00AAFF');
    dispatch(harness.view.container.querySelector('input[type="text"]')!, new Event('blur'));
    expect(harness.store().preferences.accent.toLowerCase()).toBe('#00aaff');
  });
});

describe('tools page', () => {
  it('shows an unloaded catalog and reports no catalog count', async () => {
    const { view, showToast } = track(renderPage('tools'));
    expect(view.container.textContent).toContain('Niepobrany');
    expect(view.container.querySelector('.feature-state')!.textContent).toBe('Dostępny');
    buttonNamed(view.container, 'Pobierz raport diagnostyczny').click();
    expect(showToast).toHaveBeenCalledWith('Przygotowano raport diagnostyczny.');
    expect(offered[0].name).toBe('nolt-diagnostics.json');
    expect(JSON.parse(await offered[0].blob.text())).toMatchObject({
      scope: 'app',
      profiles: 2,
      localStorageAvailable: true,
      catalogEntries: null,
      panorama: 'animated',
    });
  });

  it('shows a failed store write and reports local storage as unavailable', async () => {
    const { view } = track(renderPage('tools', { storageFailed: true, catalogVersions: 812 }));
    expect(view.container.querySelector('.feature-state.pending')!.textContent).toBe('Błąd');
    expect(view.container.textContent).toContain('812 wersji');
    buttonNamed(view.container, 'Pobierz raport diagnostyczny').click();
    expect(JSON.parse(await offered[0].blob.text())).toMatchObject({ localStorageAvailable: false, catalogEntries: 812 });
  });

  it('exports the profiles and opens the tools of other subsystems', async () => {
    const { view, navigateTo, showToast } = track(renderPage('tools'));
    buttonNamed(view.container, 'Eksportuj ustawienia i profile').click();
    expect(offered[0].name).toBe('nolt-profiles.json');
    expect(JSON.parse(await offered[0].blob.text()).instances).toEqual(profiles);
    expect(showToast).toHaveBeenCalledWith('Przygotowano eksport profili.');
    buttonNamed(view.container, 'Otwórz').click();
    buttonNamed(view.container, 'Konfiguracja').click();
    expect(navigateTo.mock.calls.map(([page]) => page)).toEqual(['downloads', 'profile']);
  });
});

describe('views of other subsystems', () => {
  it('places the Discord panel first on the settings page and the crash-log panel last on the tools page', () => {
    const renderNeighbour: SettingsPageProps['renderNeighbour'] = (neighbour) => <p className="neighbour">{neighbour.kind}</p>;
    const settings = track(renderPage('settings', { renderNeighbour }));
    expect(settings.view.container.firstElementChild!.textContent).toBe('discord');
    const tools = track(renderPage('tools', { renderNeighbour }));
    expect(tools.view.container.lastElementChild!.textContent).toBe('crash-log');
  });
});

describe('data migration panel', () => {
  function chooseFile(input: HTMLInputElement, file: File) {
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    dispatch(input, new Event('change', { bubbles: true }));
  }

  function panel(answer: boolean) {
    const storage = new MemoryStorage();
    const environment: MigrationEnvironment = {
      storage: () => storage,
      confirm: vi.fn(() => answer),
      download: vi.fn(),
      reload: vi.fn(),
    };
    const view = mount(<DataMigrationPanel environment={environment} />);
    mounted.push(view);
    return { view, environment, input: view.container.querySelector<HTMLInputElement>('input[type="file"]')! };
  }

  const file = new File(['{"format":1,"product":"NOLT local migration","values":{}}'], 'nolt-migration.json');

  it('starts an import for the same file chosen twice in a row', async () => {
    const { input, environment } = panel(true);
    expect(input.accept).toBe('.json,application/json');
    chooseFile(input, file);
    await settle();
    chooseFile(input, file);
    await settle();
    expect(environment.confirm).toHaveBeenCalledTimes(2);
    expect(environment.reload).toHaveBeenCalledTimes(2);
  });

  it('shows no message when the user declines, and the one failure text otherwise', async () => {
    const declined = panel(false);
    chooseFile(declined.input, file);
    await settle();
    expect(declined.view.container.querySelector('[role="status"]')).toBeNull();
    expect(declined.environment.download).not.toHaveBeenCalled();

    const failed = panel(true);
    chooseFile(failed.input, new File(['{"format":2}'], 'x.json'));
    await settle();
    expect(failed.view.container.querySelector('[role="status"]')!.textContent).toBe(
      'Migracja nie powiodła się. Zachowaj plik źródłowy i kopię ustawień.',
    );
    expect(failed.input.disabled).toBe(false);
  });

  it('exports and says where to keep the file', () => {
    const { view, environment } = panel(true);
    buttonNamed(view.container, 'Eksportuj dane migracji').click();
    expect(environment.download).toHaveBeenCalledWith(
      '{"format":1,"product":"NOLT local migration","values":{}}',
      'nolt-migration.json',
    );
  });
});
