import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dispatch, mount, settle, type Mounted } from '../testing/render';
import { profileStoreKey, type StoredProfile } from '../shared/store';
import { AppShell } from './AppShell';
import type { PageId } from './pages';
import type { VersionCatalog } from './records';
import type { DialogBodyProps, PageModule, PageViewProps } from './viewProps';

type Answer = unknown | ((args: Record<string, unknown>) => unknown);
let answers: Record<string, Answer>;
let calls: { cmd: string; args: Record<string, unknown> }[];
let mounted: Mounted | undefined;
let latest: PageViewProps | undefined;

const profiles: StoredProfile[] = [
  { id: 'a', name: 'Alfa', version: '1.21.4', loader: 'Fabric', ram: 6 },
  { id: 'b', name: 'Beta', version: '1.20.1', loader: 'Vanilla', ram: 4 },
];

beforeEach(() => {
  calls = [];
  answers = {
    nolt_game_status: { state: 'idle' },
    nolt_account_status: { signedIn: false, busy: false },
    nolt_queue_status: [],
    nolt_update_configuration: { state: 'disabled', current: '1.0.0' },
    nolt_discord_status: { configured: false, enabled: false, state: 'off' },
    nolt_sync_instance: null,
  };
  Object.defineProperty(window, '__NOLT_SHELL__', {
    configurable: true,
    value: {
      invoke: (cmd: string, args: Record<string, unknown>) => {
        calls.push({ cmd, args });
        if (!(cmd in answers)) return Promise.reject('Ta funkcja nie jest jeszcze dostępna.');
        const answer = answers[cmd];
        const value = typeof answer === 'function' ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
        return value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
      },
    },
  });
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  window.localStorage.setItem(
    profileStoreKey,
    JSON.stringify({ instances: profiles, preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'animated' } }),
  );
  latest = undefined;
});

afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  window.localStorage.clear();
  window.localStorage.setItem('nolt.locale.v1', 'pl');
  vi.useRealTimers();
});

/** A view that shows its page id and hands its props to the test. */
function Probe(props: PageViewProps) {
  latest = props;
  return <p className="probe">{props.page}</p>;
}

function FormBody(props: DialogBodyProps) {
  return (
    <div className="form-probe">
      {props.kind}:{props.profile?.id ?? '-'}
      <button type="button" className="saving" onClick={() => props.dialogs.setFormSaving(true)}>
        save
      </button>
      <button type="button" className="download" onClick={() => props.readinessActions.download(props.profile!)}>
        download
      </button>
    </div>
  );
}

const probeViews: PageModule = {
  views: Object.fromEntries(
    (['home', 'instances', 'instance', 'instance-mods', 'backups', 'instance-tools', 'tools', 'downloads', 'settings'] as PageId[]).map((id) => [id, Probe]),
  ),
  dialogs: { new: FormBody, edit: FormBody, info: FormBody },
};

async function start(modules: readonly PageModule[] = [probeViews], startPage: 'home' | 'settings' = 'home') {
  mounted = mount(<AppShell startPage={startPage} modules={modules} />);
  await settle();
  return mounted;
}

const $ = (selector: string) => mounted!.container.querySelector(selector);
const $$ = (selector: string) => [...mounted!.container.querySelectorAll(selector)];
const text = (selector: string) => $(selector)?.textContent ?? null;
function button(label: string): HTMLButtonElement {
  const found = $$('button').find((candidate) => candidate.textContent === label || candidate.getAttribute('aria-label') === label);
  if (!found) throw new Error(`no button ${label}`);
  return found as HTMLButtonElement;
}
const click = (label: string) => act(() => button(label).click());
const go = (page: PageId) => act(() => latest!.navigateTo(page));
const key = (init: KeyboardEventInit) => dispatch(window, new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));

describe('navigation', () => {
  it.each([
    ['home', 'Strona główna'],
    ['instances', 'Instancje'],
    ['backups', 'Instancje'],
    ['packs', 'Odkrywaj'],
    ['customization', 'Personalizacja'],
    ['java', 'Ustawienia'],
    ['appearance', 'Ustawienia'],
    ['discord', 'Ustawienia'],
    ['downloads', null],
    ['manual-install', null],
    ['profile', null],
  ] as const)('on "%s" the lit sidebar entry is %s', async (page, lit) => {
    await start();
    go(page);
    expect(text('.sidebar .nav-item.active')).toBe(lit);
  });

  it.each([
    ['settings', 'Ustawienia', null],
    ['java', 'Java', 'Ustawienia'],
    ['tools', 'Diagnostyka', 'Ustawienia'],
    ['discord', 'Discord', 'Ustawienia'],
    ['profile', 'Konto', null],
    ['downloads', 'Pobieranie', null],
    ['manual-install', 'Instalacja ręczna', null],
    ['discover-shaders', 'Odkrywaj', null],
    ['mods', 'Odkrywaj', null],
    ['customization', 'Personalizacja', null],
  ] as const)('"%s" is titled "%s" with back button %s', async (page, title, back) => {
    await start();
    go(page);
    expect(text('.page-heading h1')).toBe(title);
    expect(text('.ux-back')).toBe(back);
  });

  it('clears the search and filters but keeps the sort order, closes notifications and scrolls up', async () => {
    await start();
    act(() => latest!.setFilters({ query: 'x', loaderFilter: 'Fabric', versionFilter: '1.21.4', favoritesOnly: true, sortOrder: 'name' }));
    go('instances');
    expect(latest!.filters).toEqual({ query: '', loaderFilter: '', versionFilter: '', favoritesOnly: false, sortOrder: 'name' });
    expect(window.scrollTo).toHaveBeenCalled();
  });

  it('typing on another page opens the library with the text; the sidebar then clears it', async () => {
    await start();
    go('tools');
    const search = $('.search input') as HTMLInputElement;
    const { typeInto } = await import('../testing/render');
    typeInto(search, 'fab');
    expect(text('.page-heading h1')).toBe('Instancje');
    expect(latest!.filters.query).toBe('fab');
    click('Instancje');
    expect(search.value).toBe('');
  });

  it('starts on the settings page after a language change', async () => {
    await start([probeViews], 'settings');
    expect(text('.probe')).toBe('settings');
  });

  it('shows a placeholder for a page no group offers a view for', async () => {
    await start([]);
    expect(text('.main .panel')).toBe('Niedostępny w becie');
  });
});

describe('instance pages', () => {
  it('ask for an instance first: back button, title, prompt, no tabs, no content', async () => {
    await start();
    go('backups');
    expect(text('.ux-back')).toBe('Instancje');
    expect(text('.page-heading h1')).toBe('Instancje');
    expect($('[role="tablist"]')).toBeNull();
    expect($('.probe')).toBeNull();
    click('Wybierz instancję');
    expect(text('.probe')).toBe('instances');
  });

  it('show the chosen instance with its line and tabs, and after its deletion the prompt', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await start();
    act(() => latest!.openInstance(latest!.profiles[0]));
    expect(window.localStorage.getItem('nolt.last-instance.v1')).toBe('a');
    expect(text('.page-heading h1')).toBe('Alfa');
    expect(text('.page-heading small')).toBe('1.21.4 · Fabric · 6 GB RAM');
    expect($$('[role="tab"]').map((tab) => tab.textContent)).toEqual(['Przegląd', 'Mody', 'Zasoby', 'Kopie zapasowe', 'Narzędzia instancji']);
    expect($('[role="tab"][aria-selected="true"]')!.textContent).toBe('Przegląd');

    act(() => ($$('[role="tab"]')[4] as HTMLButtonElement).click());
    click('Usuń profil');
    expect(text('#modal-title')).toBe('Usuń profil');
    expect(text('.modal p')).toBe('Czy usunąć profil Alfa? Usuwamy tylko wpis profilu. Folder na dysku, światy i mody pozostają.');
    act(() => ($('.modal-actions .danger') as HTMLButtonElement).click());
    expect($('.modal')).toBeNull();
    expect(text('.probe')).toBe('instances');
    expect(text('.toast')).toBe('Usunięto profil.');
    expect(JSON.parse(window.localStorage.getItem(profileStoreKey)!).instances.map((p: StoredProfile) => p.id)).toEqual(['b']);
    expect(calls.some((call) => /delete|remove/.test(call.cmd))).toBe(false);
    go('instance');
    expect(text('.page-heading h1')).toBe('Instancje');
    expect(button('Wybierz instancję')).toBeTruthy();
  });
});

describe('dialogs', () => {
  it('close by Escape, the backdrop and the close button, but none of them while the form saves', async () => {
    await start();
    act(() => latest!.dialogs.openNew());
    expect(text('.form-probe')).toContain('new:-');
    expect($('[role="dialog"][aria-modal="true"]')!.getAttribute('aria-labelledby')).toBe('modal-title');
    key({ key: 'Escape' });
    expect($('.modal')).toBeNull();

    act(() => latest!.dialogs.openEdit(latest!.profiles[1]));
    act(() => ($('.modal') as HTMLElement).click());
    expect($('.modal')).not.toBeNull();
    act(() => ($('.modal-backdrop') as HTMLElement).click());
    expect($('.modal')).toBeNull();

    act(() => latest!.dialogs.openEdit(latest!.profiles[1]));
    act(() => ($('.saving') as HTMLButtonElement).click());
    key({ key: 'Escape' });
    act(() => ($('.modal-backdrop') as HTMLElement).click());
    expect(button('Zamknij').disabled).toBe(true);
    expect($('.modal')).not.toBeNull();

    // The form closes itself after saving; the next dialog can be dismissed again.
    act(() => latest!.dialogs.closeDialog());
    act(() => latest!.dialogs.openNew());
    key({ key: 'Escape' });
    expect($('.modal')).toBeNull();
  });

  it('cancelling or clicking beside the delete dialog deletes nothing', async () => {
    await start();
    act(() => latest!.dialogs.openDelete(latest!.profiles[0]));
    act(() => ($('.modal-backdrop') as HTMLElement).click());
    act(() => latest!.dialogs.openDelete(latest!.profiles[0]));
    click('Anuluj');
    expect($('.modal')).toBeNull();
    expect(latest!.profiles).toHaveLength(2);
  });

  it('open the readiness view for a profile, remembered, and its actions leave for their pages', async () => {
    await start();
    act(() => latest!.dialogs.openReadiness(latest!.profiles[1]));
    expect(window.localStorage.getItem('nolt.last-instance.v1')).toBe('b');
    expect(text('#modal-title')).toBe('Gotowość do uruchomienia');
    expect(text('.form-probe')).toContain('info:b');
    act(() => ($('.download') as HTMLButtonElement).click());
    expect($('.modal')).toBeNull();
    expect(text('.page-heading h1')).toBe('Instalacja ręczna');
    expect(latest).toBeDefined();
    go('downloads');
    expect(latest!.manualInstallVersion).toBe('1.20.1');
  });
});

describe('keys', () => {
  it('F11 toggles full screen once per press, and a failure shows the toast', async () => {
    answers.nolt_toggle_fullscreen = new Error('current webview is not a WebviewWindow');
    await start();
    key({ key: 'F11' });
    key({ key: 'F11', repeat: true });
    await settle();
    expect(calls.filter((call) => call.cmd === 'nolt_toggle_fullscreen')).toHaveLength(1);
    expect(text('.toast')).toBe('Pełny ekran: current webview is not a WebviewWindow');
  });

  it('Ctrl+K and Cmd+K focus the search', async () => {
    await start();
    key({ key: 'k', ctrlKey: true });
    expect(document.activeElement).toBe($('.search input'));
    (document.activeElement as HTMLElement).blur();
    key({ key: 'k', metaKey: true });
    expect(document.activeElement).toBe($('.search input'));
  });
});

describe('start-up', () => {
  it('prepares every stored profile one at a time and names the failures', async () => {
    // Each answer waits until the test lets it go: a second call made before
    // the first is answered would run beside it.
    const order: string[] = [];
    const waiting: Array<() => void> = [];
    let running = 0;
    let most = 0;
    answers.nolt_sync_instance = (args: Record<string, unknown>) => {
      const { profile } = args as { profile: StoredProfile };
      running += 1;
      most = Math.max(most, running);
      order.push(`${profile.id}:${running}`);
      return new Promise((resolve, reject) =>
        waiting.push(() => {
          running -= 1;
          if (profile.id === 'a') reject('x');
          else resolve(null);
        }),
      );
    };
    await start();
    await settle();
    for (let answered = 0; waiting.length > 0 && answered < 10; answered += 1) {
      await act(async () => waiting.shift()!());
      await settle();
    }
    expect(waiting).toEqual([]);
    expect(most).toBe(1);
    expect(order).toEqual(['a:1', 'b:1']);
    expect(calls.filter((call) => call.cmd === 'nolt_sync_instance').map((call) => call.args)).toEqual([
      { profile: { id: 'a', name: 'Alfa', version: '1.21.4', loader: 'Fabric', ram: 6 } },
      { profile: { id: 'b', name: 'Beta', version: '1.20.1', loader: 'Vanilla', ram: 4 } },
    ]);
    expect(text('.warning')).toBe('Nie udało się automatycznie przygotować folderów: Alfa. Otwórz status instancji i ponów próbę.');
  });

  it('hands every polled game status to the handler, which records the launch', async () => {
    answers.nolt_game_status = { state: 'running', instance: 'b', startedAt: 1000 };
    await start();
    await settle();
    expect(latest!.gameBusy).toBe(true);
    expect(latest!.profiles[1].lastPlayed).toBe(1000);
  });
});

describe('catalog', () => {
  const catalog: VersionCatalog = { latest: { release: '1.21.4', snapshot: 'x' }, versions: [], fetchedAt: '2025-01-01T00:00:00.000Z' };

  it('loads once when a catalog page opens without one, and words a failure', async () => {
    const refresh = vi.fn(() => Promise.reject(new Error('')));
    await start([probeViews, { catalogSource: { loadCached: () => null, refresh } }]);
    go('instances');
    go('downloads');
    expect(refresh).toHaveBeenCalledOnce();
    await settle();
    expect(latest!.catalog).toEqual({ catalog: null, state: 'error', error: 'Nie można połączyć się z Mojang.' });
  });

  it('fetches nothing when a cached catalog is held', async () => {
    const refresh = vi.fn(() => Promise.resolve(catalog));
    await start([probeViews, { catalogSource: { loadCached: () => catalog, refresh } }]);
    go('instances');
    expect(refresh).not.toHaveBeenCalled();
    expect(latest!.catalog.catalog).toBe(catalog);
  });
});

describe('top bar', () => {
  it('shows the count of queued, running and cancelling jobs on the download button', async () => {
    answers.nolt_queue_status = ['queued', 'running', 'cancelling', 'done', 'error', 'cancelled'].map((state, id) => ({ id, state }));
    await start();
    await settle();
    expect(button('Otwórz pobieranie').querySelector('.queue-count')!.textContent).toBe('3');
  });

  it('shows no badge and no bell while nothing waits', async () => {
    await start();
    await settle();
    expect($('.queue-count')).toBeNull();
    expect($('[aria-label="Powiadomienia"]')).toBeNull();
  });
});

describe('completions', () => {
  it('a modpack install replaces the profile of that id, opens the library and says how many files', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await start();
    act(() =>
      latest!.onPackInstalled({
        profile: { id: 'a', name: 'Paczka', version: '1.21.4', loader: 'Fabric', ram: 8 },
        fabricVersion: '0.16.0',
        files: 42,
      }),
    );
    expect(latest!.profiles.map((p) => [p.id, p.name, p.fabricVersion])).toEqual([
      ['b', 'Beta', undefined],
      ['a', 'Paczka', '0.16.0'],
    ]);
    expect(text('.probe')).toBe('instances');
    expect(window.localStorage.getItem('nolt.last-instance.v1')).toBe('a');
    expect(text('.toast')).toBe('Przygotowano 42 plików paczki. Gra i dokładny Fabric Loader pozostają do przygotowania.');
  });

  it('a recovered backup lays the new profile over the entry of that id', async () => {
    await start();
    act(() => latest!.onBackupRecovered({ id: 'b', name: 'Odzyskana', version: '1.20.1', loader: 'Vanilla', ram: 4 }));
    expect(latest!.profiles.map((p) => p.name)).toEqual(['Alfa', 'Odzyskana']);
  });
});

describe('update notices', () => {
  const release = (version: string) => ({
    state: 'available',
    current: '1.0.0',
    version,
    bytes: 1024,
    sha256: 'a'.repeat(64),
    expiresAt: Date.now() / 1000 + 86400,
  });

  it('rings the bell and shows the banner for an available release; "Później" holds back only that version', async () => {
    answers.nolt_update_configuration = { state: 'configured', current: '1.0.0' };
    answers.nolt_update_check = release('1.0.1');
    await start();
    await settle();
    expect(button('Powiadomienia').querySelector('.queue-count')!.textContent).toBe('1');
    expect(text('.update-banner strong')).toBe('Dostępna aktualizacja · NOLT 1.0.1');

    click('Powiadomienia');
    expect(text('.notifications')).toContain('Dostępna aktualizacja · 1.0.1');
    expect(text('.notifications')).toContain('Wersja robocza 1.0.0');
    click('Sprawdź aktualizacje');
    expect($('.notifications')).toBeNull();
    expect(latest).toBeDefined();
    // The banner is not shown on the updates page itself.
    expect($('.update-banner')).toBeNull();

    go('home');
    click('Później');
    expect($('.update-banner')).toBeNull();
    expect($('[aria-label="Powiadomienia"]')).not.toBeNull();
    go('settings');
    expect($('.update-banner')).toBeNull();

    answers.nolt_update_check = release('1.0.2');
    act(() => latest!.update.check());
    await settle();
    expect(text('.update-banner strong')).toBe('Dostępna aktualizacja · NOLT 1.0.2');
  });

  it('shows no release in the notification list without an available one', async () => {
    answers.nolt_update_configuration = { state: 'configured', current: '1.0.0' };
    answers.nolt_update_check = { ...release('1.0.0'), state: 'current' };
    await start();
    await settle();
    expect($('[aria-label="Powiadomienia"]')).toBeNull();
    expect($('.update-banner')).toBeNull();
  });
});

describe('Discord consent', () => {
  const banner = () => $('section[aria-label="Discord Rich Presence"]');
  const statusReads = () => calls.filter((call) => call.cmd === 'nolt_discord_status').length;

  beforeEach(() => {
    answers.nolt_discord_status = { configured: true, enabled: false, state: 'off' };
  });

  it('asks on every page but settings and "discord", where the model polls instead', async () => {
    await start();
    expect(banner()).not.toBeNull();
    const afterStart = statusReads();
    go('instances');
    expect(banner()).not.toBeNull();
    go('settings');
    expect(banner()).toBeNull();
    go('discord');
    expect(banner()).toBeNull();
    await settle();
    expect(statusReads()).toBeGreaterThan(afterStart);
    go('home');
    expect(banner()).not.toBeNull();
  });

  it('"Włącz Discord" stores "on" once the core confirms, and the banner goes', async () => {
    answers.nolt_discord_set_enabled = ({ enabled }: Record<string, unknown>) => ({ configured: true, enabled, state: enabled ? 'waiting' : 'off' });
    await start();
    click('Włącz Discord');
    await settle();
    expect(calls.filter((call) => call.cmd === 'nolt_discord_set_enabled').map((call) => call.args)).toEqual([{ enabled: true }]);
    expect(window.localStorage.getItem('nolt.discordPresence.v1')).toBe('on');
    expect(banner()).toBeNull();
  });

  it('a refused switch-on shows the message and keeps asking', async () => {
    answers.nolt_discord_set_enabled = new Error('Integracja Discord niedostępna.');
    await start();
    click('Włącz Discord');
    await settle();
    expect(window.localStorage.getItem('nolt.discordPresence.v1')).toBeNull();
    expect(banner()?.querySelector('[role="alert"]')?.textContent).toBe('Integracja Discord niedostępna.');
  });

  it('"Nie teraz" stores "off" before the core answers', async () => {
    let answer: (value: unknown) => void = () => undefined;
    answers.nolt_discord_set_enabled = () => new Promise((resolve) => (answer = resolve));
    await start();
    click('Nie teraz');
    expect(window.localStorage.getItem('nolt.discordPresence.v1')).toBe('off');
    expect(banner()).toBeNull();
    expect(calls.filter((call) => call.cmd === 'nolt_discord_set_enabled').map((call) => call.args)).toEqual([{ enabled: false }]);
    await act(async () => answer({ configured: true, enabled: false, state: 'off' }));
    expect(banner()).toBeNull();
  });
});
