import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VersionCatalog } from '../shell/records';
import { mount, settle, type Mounted } from '../testing/render';
import { installShell, job, queueModel, removeShell, textOf, type FakeShell } from './testSupport';
import { installerVersionOptions, VanillaInstallerView, type InstallStatus } from './VanillaInstallerView';

const status = (patch: Partial<InstallStatus> = {}): InstallStatus => ({
  state: 'idle',
  version: '',
  message: '',
  filesTotal: 0,
  filesDone: 0,
  bytesTotal: 0,
  bytesDone: 0,
  downloaded: 0,
  transferred: 0,
  root: '/data/dev.nolt.client/minecraft',
  ...patch,
});

const versionEntry = (id: string, type = 'release') => ({ id, type, url: '', sha1: '', releaseTime: '' });
const catalog: VersionCatalog = {
  latest: { release: '1.21.4', snapshot: '24w46a' },
  versions: [
    versionEntry('24w46a', 'snapshot'),
    versionEntry('1.21.4'),
    versionEntry('1.21.3'),
    versionEntry('1.21.11'),
    versionEntry('1.21.3'),
    versionEntry('1.20'),
    versionEntry('1.19.4'),
    versionEntry('1.20.1-rc1'),
    versionEntry('1.21.2', 'old_beta'),
  ],
  fetchedAt: '2025-01-01T00:00:00.000Z',
};

let view: Mounted | undefined;
let shell: FakeShell;
let current: () => unknown;

beforeEach(() => {
  current = () => status();
  shell = installShell({
    nolt_install_status: () => current(),
    nolt_queue_submit: () => 1,
    nolt_cancel_install: () => null,
  });
});

afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.useRealTimers();
});

async function show(props: Partial<Parameters<typeof VanillaInstallerView>[0]> = {}) {
  const all = { catalog, version: '1.21.11', setVersion: vi.fn(), queue: queueModel(), ...props };
  view = mount(<VanillaInstallerView {...all} />);
  await settle();
  return all;
}

const actionButton = () => view!.container.querySelector<HTMLButtonElement>('.installer-panel > div:last-of-type button')!;

describe('installerVersionOptions', () => {
  it('puts the selected version first, then the supported releases of the catalog once each', () => {
    expect(installerVersionOptions(catalog, '1.21.11')).toEqual(['1.21.11', '1.21.4', '1.21.3', '1.20']);
    expect(installerVersionOptions(catalog, '1.19.4')).toEqual(['1.19.4', '1.21.4', '1.21.3', '1.21.11', '1.20']);
    expect(installerVersionOptions(null, '1.21.11')).toEqual(['1.21.11']);
  });
});

describe('VanillaInstallerView', () => {
  it('shows its header, the version select and the game folder once the status answers', async () => {
    view = mount(<VanillaInstallerView catalog={catalog} version="1.21.11" setVersion={vi.fn()} queue={queueModel()} />);
    expect(textOf(view.container.querySelector('.install-location code'))).toBe('Odczytywanie katalogu…');
    await settle();
    expect(textOf(view.container.querySelector('h2'))).toBe('Instalator Minecrafta');
    expect(textOf(view.container.querySelector('.tag'))).toBe('Vanilla · Windows x64');
    expect(textOf(view.container.querySelector('.section-description'))).toBe(
      'Pobierz oryginalne pliki 1.20.x lub 1.21.x. Start wymaga Javy wskazanej w metadanych i zalogowanego konta.',
    );
    const select = view.container.querySelector('select')!;
    expect(select.getAttribute('aria-label')).toBe('Wersja do pobrania');
    expect([...select.options].map((option) => option.value)).toEqual(['1.21.11', '1.21.4', '1.21.3', '1.20']);
    expect(textOf(view.container.querySelector('.catalog-summary small'))).toBe('Pliki gry są współdzielone między profilami tej samej wersji.');
    expect(textOf(view.container.querySelector('.install-location'))).toBe('KATALOG PLIKÓW GRY/data/dev.nolt.client/minecraft');
    expect(view.container.querySelector('.install-progress')).toBeNull();
    expect(textOf(actionButton())).toBe('Dodaj do kolejki');
  });

  it('hands a chosen version to its setter', async () => {
    const { setVersion } = await show();
    const select = view!.container.querySelector('select')!;
    act(() => {
      select.value = '1.20';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(setVersion).toHaveBeenCalledWith('1.20');
  });

  it.each([
    ['done', { bytesDone: 10, bytesTotal: 40 }, 'Pliki zweryfikowane', '100%', '100', 'metadata-success'],
    ['error', { bytesDone: 10, bytesTotal: 40 }, 'Pobieranie przerwane', '25%', '25', 'warning'],
    ['cancelled', { bytesDone: 399, bytesTotal: 400 }, 'Anulowano', '99%', '99', 'muted'],
    ['preparing', {}, 'Przygotowywanie', '…', '0', 'muted'],
    ['running', { bytesDone: 50, bytesTotal: 40 }, 'Pobieranie plików', '100%', '100', 'muted'],
    ['verifying', { bytesDone: 1, bytesTotal: 3 }, 'Pobieranie plików', '33%', '33', 'muted'],
  ])('state %s shows %s with %s', async (state, counts, label, percent, meter, style) => {
    current = () => status({ state, version: '1.21.4', message: 'Kolejka jest pełna. Wyczyść zakończone zadania.', ...counts });
    await show();
    const block = view!.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('.panel-head strong'))).toBe('1.21.4');
    expect(textOf(block.querySelector('.panel-head small'))).toBe(label);
    expect(textOf(block.querySelector('.panel-head > strong'))).toBe(percent);
    const bar = block.querySelector('[role="progressbar"]')!;
    expect(bar.getAttribute('aria-label')).toBe('Sprawdzone pliki gry');
    expect(bar.getAttribute('aria-valuenow')).toBe(meter);
    expect(block.querySelector(`p.${style}`)?.textContent).toBe('Kolejka jest pełna. Wyczyść zakończone zadania.');
  });

  it('shows its figures in MiB with one decimal and a dash for an unknown file count', async () => {
    current = () => status({ state: 'running', version: '1.21.4', filesDone: 3, filesTotal: 0, bytesDone: 1_572_864, bytesTotal: 10_485_760, downloaded: 157_286 });
    await show();
    const figures = [...view!.container.querySelectorAll('.install-metrics > div')].map(textOf);
    expect(figures).toEqual(['SPRAWDZONE PLIKI3 / —', 'ZWERYFIKOWANO1,5 MiB / 10 MiB', 'POBRANO W TEJ SESJI0,1 MiB']);
    view!.unmount();
    current = () => status({ state: 'running', version: '1.21.4', filesDone: 3, filesTotal: 12 });
    await show();
    expect(textOf(view!.container.querySelector('.install-metrics > div'))).toBe('SPRAWDZONE PLIKI3 / 12');
  });

  it('offers to add, not cancel, while another version installs', async () => {
    current = () => status({ state: 'running', version: '1.21.4' });
    await show({ version: '1.21.5' });
    expect(textOf(actionButton())).toBe('Dodaj do kolejki');
    expect(actionButton().disabled).toBe(false);
  });

  it.each(['preparing', 'running'])('cancels the install of the chosen version while it is %s', async (state) => {
    // Only the status read after the action may count: the regular poll stays still.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    current = () => status({ state, version: '1.21.4' });
    const { queue } = await show({ version: '1.21.4' });
    expect(textOf(actionButton())).toBe('Anuluj pobieranie');
    const polls = shell.named('nolt_install_status').length;
    act(() => actionButton().click());
    await settle();
    expect(shell.named('nolt_cancel_install')).toEqual([{}]);
    expect(queue.refresh).toHaveBeenCalledTimes(1);
    expect(shell.named('nolt_install_status').length).toBe(polls + 1);
  });

  it('adds the chosen version to the queue as a vanilla job, then reads the queue and the status', async () => {
    // Only the status read after the action may count: the regular poll stays still.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let release!: (id: number) => void;
    shell.on('nolt_queue_submit', () => new Promise((resolve) => (release = resolve)));
    const { queue } = await show({ version: '1.21.4' });
    act(() => actionButton().click());
    expect(textOf(actionButton())).toBe('Rozpoczynanie…');
    expect(actionButton().disabled).toBe(true);
    expect(view!.container.querySelector('select')!.disabled).toBe(true);
    const polls = shell.named('nolt_install_status').length;
    release(4);
    await settle();
    expect(shell.named('nolt_queue_submit')).toEqual([{ kind: 'vanilla', version: '1.21.4' }]);
    expect(queue.refresh).toHaveBeenCalledTimes(1);
    expect(shell.named('nolt_install_status').length).toBe(polls + 1);
    expect(textOf(actionButton())).toBe('Dodaj do kolejki');
  });

  it.each([
    ['before the queue has loaded', { queue: queueModel([], { loaded: false }) }, 'Dodaj do kolejki'],
    ['while a vanilla job for it is active', { queue: queueModel([job({ kind: 'vanilla', version: '1.21.4', state: 'running' })]) }, 'Już w kolejce'],
    ['while a game-fabric job for it is queued', { queue: queueModel([job({ kind: 'game-fabric', version: '1.21.4', state: 'queued' })]) }, 'Już w kolejce'],
    ['for an unsupported version', { version: '1.19.4' }, 'Dodaj do kolejki'],
  ])('cannot add %s', async (_, props, label) => {
    await show({ version: '1.21.4', ...props });
    expect(textOf(actionButton())).toBe(label);
    expect(actionButton().disabled).toBe(true);
  });

  it('stays usable while a finished job of that version or an active job of another version is listed', async () => {
    await show({
      version: '1.21.4',
      queue: queueModel([job({ kind: 'vanilla', version: '1.21.4', state: 'done' }), job({ kind: 'vanilla', version: '1.21.3', state: 'running' })]),
    });
    expect(actionButton().disabled).toBe(false);
  });

  it('shows a refused submit in the error line and clears it at the next add', async () => {
    shell.on('nolt_queue_submit', () => {
      throw 'Poczekaj na zakończenie kontroli instancji.';
    });
    await show({ version: '1.21.4' });
    act(() => actionButton().click());
    await settle();
    expect(textOf(view!.container.querySelector('[role="alert"]'))).toBe('Poczekaj na zakończenie kontroli instancji.');
    shell.on('nolt_queue_submit', () => 2);
    act(() => actionButton().click());
    await settle();
    expect(view!.container.querySelector('[role="alert"]')).toBeNull();
  });

  it('polls the status at once and every second, skipping a tick while a read is unanswered', async () => {
    vi.useFakeTimers();
    let answer: ((value: InstallStatus) => void) | null = null;
    shell.on('nolt_install_status', () => new Promise((resolve) => (answer = resolve)));
    view = mount(<VanillaInstallerView catalog={null} version="1.21.4" setVersion={vi.fn()} queue={queueModel()} />);
    const polls = () => shell.named('nolt_install_status').length;
    expect(polls()).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(polls()).toBe(1);
    act(() => answer!(status()));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(polls()).toBe(2);
    view.unmount();
    view = undefined;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5000);
    });
    expect(polls()).toBe(2);
  });

  it('keeps a failed poll in the error line, after the installer answers again, until the next add', async () => {
    vi.useFakeTimers();
    current = () => {
      throw 'Stan instalacji niedostępny.';
    };
    view = mount(<VanillaInstallerView catalog={null} version="1.21.4" setVersion={vi.fn()} queue={queueModel()} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    const alert = () => textOf(view!.container.querySelector('[role="alert"]'));
    expect(alert()).toBe('Brak połączenia z instalatorem NOLT: Stan instalacji niedostępny.');
    current = () => status({ state: 'running', version: '1.21.3' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(alert()).toBe('Brak połączenia z instalatorem NOLT: Stan instalacji niedostępny.');
    expect(view.container.querySelector('.install-progress')).not.toBeNull();
    act(() => actionButton().click());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
  });

  it('closes with the note about kept files', async () => {
    await show();
    const notes = [...view!.container.querySelectorAll('.installer-panel > p.muted')].map(textOf);
    expect(notes.at(-1)).toBe('Poprawne pliki pozostają na dysku po anulowaniu. Przy wznowieniu są ponownie weryfikowane.');
  });
});
