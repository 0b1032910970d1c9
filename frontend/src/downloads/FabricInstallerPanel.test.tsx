import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import { FabricInstallerPanel, fabricPercentText, type LoaderInspection, type LoaderStatus } from './FabricInstallerPanel';
import { buttonNamed, installShell, job, queueModel, removeShell, textOf, type FakeShell } from './testSupport';

const loaderStatus = (patch: Partial<LoaderStatus> = {}): LoaderStatus => ({
  state: 'idle',
  game: '',
  loader: '',
  message: '',
  filesTotal: 0,
  filesDone: 0,
  downloaded: 0,
  transferred: 0,
  ...patch,
});

const inspection = (patch: Partial<LoaderInspection> = {}): LoaderInspection => ({
  game: '1.21.4',
  loader: '0.16.9',
  expected: 12,
  verified: 12,
  ready: true,
  message: 'Profil i biblioteki Fabric zweryfikowane.',
  ...patch,
});

let view: Mounted | undefined;
let shell: FakeShell;
let current: () => unknown;
let inspect: (args: Record<string, unknown>) => unknown;

beforeEach(() => {
  current = () => loaderStatus();
  inspect = () => inspection();
  shell = installShell({
    nolt_fabric_status: () => current(),
    nolt_fabric_inspect: (args) => inspect(args),
    nolt_queue_submit: () => 1,
    nolt_fabric_cancel: () => null,
  });
});

afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.useRealTimers();
});

async function show(game = '1.21.4', queue = queueModel()) {
  view = mount(<FabricInstallerPanel game={game} queue={queue} />);
  await settle();
  await settle();
  return queue;
}

const button = (name: string) => buttonNamed(view!.container, name);
const inspectionText = () => textOf(view!.container.querySelector('.queue-heading-actions + p'));

describe('fabricPercentText', () => {
  it.each([
    [{ state: 'done' }, '100%'],
    [{ state: 'running', filesDone: 1, filesTotal: 3 }, '33%'],
    [{ state: 'running', filesDone: 2, filesTotal: 3 }, '67%'],
    [{ state: 'running', filesDone: 9, filesTotal: 3 }, '100%'],
    [{ state: 'running', filesDone: 0, filesTotal: 0 }, '…'],
  ])('%j → %s', (patch, text) => {
    expect(fabricPercentText(loaderStatus(patch))).toBe(text);
  });
});

describe('FabricInstallerPanel', () => {
  it('inspects the version when shown and lists the verified libraries', async () => {
    await show();
    expect(textOf(view!.container.querySelector('h2'))).toBe('Fabric Loader');
    expect(textOf(view!.container.querySelector('.tag'))).toBe('1.21.4');
    expect(shell.named('nolt_fabric_inspect')).toEqual([{ game: '1.21.4' }]);
    expect(inspectionText()).toBe('Profil i biblioteki Fabric zweryfikowane. 0.16.9 · 12/12 bibliotek');
    expect(view!.container.querySelector('.queue-heading-actions + p')!.className).toBe('metadata-success');
    expect(button('Sprawdź pliki')!.disabled).toBe(false);
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(false);
  });

  it('shows an inspection without a loader as its message only, not as a success', async () => {
    inspect = () => inspection({ loader: '', expected: 0, verified: 0, ready: false, message: 'Nie zainstalowano Fabric.' });
    await show();
    expect(inspectionText()).toBe('Nie zainstalowano Fabric.');
    expect(view!.container.querySelector('.queue-heading-actions + p')!.className).toBe('muted');
  });

  it('refuses an unsupported version: warning, no inspection, both buttons disabled', async () => {
    await show('1.19.4');
    expect(textOf(view!.container.querySelector('.warning'))).toBe('Instalacja Fabric jest dostępna dla wersji 1.20.x / 1.21.x.');
    expect(shell.named('nolt_fabric_inspect')).toEqual([]);
    expect(button('Sprawdź pliki')!.disabled).toBe(true);
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(true);
  });

  it('while Fabric installs for another version: a note, no progress, no inspection, adding still possible', async () => {
    current = () => loaderStatus({ state: 'running', game: '1.21.1', filesTotal: 4, filesDone: 1 });
    view = mount(<FabricInstallerPanel game="1.20.6" queue={queueModel()} />);
    await settle();
    await settle();
    const note = [...view.container.querySelectorAll('p.muted')].map(textOf).find((text) => text.startsWith('Trwa'));
    expect(note).toBe('Trwa instalacja Fabric dla 1.21.1. Możesz dodać kolejne zadanie.');
    expect(view.container.querySelector('.install-progress')).toBeNull();
    expect(view.container.querySelector('.queue-heading-actions + p')).toBeNull();
    expect(button('Anuluj Fabric')).toBeUndefined();
    expect(button('Sprawdź pliki')!.disabled).toBe(true);
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(false);
  });

  it('shows the progress of its own version and offers cancel while it runs', async () => {
    // Only the status read after the action may count: the regular poll stays still.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    current = () => loaderStatus({ state: 'running', game: '1.21.4', loader: '0.16.9', filesTotal: 0, downloaded: 1_234_567, message: 'Pobieranie i weryfikacja bibliotek Fabric…' });
    const queue = await show();
    const block = view!.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('.panel-head strong'))).toBe('Fabric 0.16.9');
    expect(textOf(block.querySelector('.panel-head small'))).toBe('Przygotowywanie bibliotek');
    expect(textOf(block.querySelector('.panel-head > strong'))).toBe('…');
    expect(block.querySelector('[role="progressbar"]')!.getAttribute('aria-label')).toBe('Postęp Fabric');
    expect([...block.querySelectorAll('.install-metrics > div')].map(textOf)).toEqual(['BIBLIOTEKI0 / —', 'POBRANO W TEJ SESJI1,18 MiB']);
    expect(textOf(block.querySelector('p.muted'))).toBe('Pobieranie i weryfikacja bibliotek Fabric…');
    expect(view!.container.querySelector('.queue-heading-actions + p')).toBeNull();
    const polls = shell.named('nolt_fabric_status').length;
    act(() => button('Anuluj Fabric')!.click());
    await settle();
    expect(shell.named('nolt_fabric_cancel')).toEqual([{}]);
    expect(queue.refresh).toHaveBeenCalledTimes(1);
    expect(shell.named('nolt_fabric_status').length).toBe(polls + 1);
  });

  it.each([
    ['done', 'Pliki zweryfikowane', '100%', 'metadata-success'],
    ['error', 'Błąd instalacji', '50%', 'warning'],
    ['cancelled', 'Anulowano', '50%', 'muted'],
    ['preparing', 'Przygotowywanie bibliotek', '50%', 'muted'],
  ])('a %s status reads %s at %s', async (state, title, percent, style) => {
    current = () => loaderStatus({ state, game: '1.21.4', loader: '', filesTotal: 4, filesDone: 2, message: 'Najpierw zamknij Minecraft.' });
    await show();
    const block = view!.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('.panel-head strong'))).toBe('Fabric …');
    expect(textOf(block.querySelector('.panel-head small'))).toBe(title);
    expect(textOf(block.querySelector('.panel-head > strong'))).toBe(percent);
    expect(textOf(block.querySelector(`p.${style}`))).toBe('Najpierw zamknij Minecraft.');
    expect(textOf(block.querySelector('.install-metrics > div'))).toBe('BIBLIOTEKI2 / 4');
  });

  it('inspects again when its status changes state, and drops the inspection while busy', async () => {
    vi.useFakeTimers();
    current = () => loaderStatus({ state: 'done', game: '1.21.4', loader: '0.16.9' });
    view = mount(<FabricInstallerPanel game="1.21.4" queue={queueModel()} />);
    const advance = async (ms: number) =>
      act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      });
    await advance(0);
    // Once at mount, once when the status of this version arrived.
    expect(shell.named('nolt_fabric_inspect')).toHaveLength(2);
    current = () => loaderStatus({ state: 'running', game: '1.21.4' });
    await advance(1000);
    expect(view.container.querySelector('.queue-heading-actions + p')).toBeNull();
    expect(shell.named('nolt_fabric_inspect')).toHaveLength(2);
    current = () => loaderStatus({ state: 'done', game: '1.21.4', loader: '0.16.9' });
    await advance(1000);
    expect(shell.named('nolt_fabric_inspect')).toHaveLength(3);
    await advance(3000);
    expect(shell.named('nolt_fabric_inspect')).toHaveLength(3);
    expect(shell.named('nolt_fabric_status')).toHaveLength(6);
  });

  it('drops the answer of an older inspection when the version changed meanwhile', async () => {
    const pending = new Map<string, (value: LoaderInspection) => void>();
    inspect = ({ game }) => new Promise((resolve) => pending.set(game as string, resolve));
    view = mount(<FabricInstallerPanel game="1.21.3" queue={queueModel()} />);
    await settle();
    view.rerender(<FabricInstallerPanel game="1.21.4" queue={queueModel()} />);
    await settle();
    act(() => pending.get('1.21.4')!(inspection({ loader: '0.16.10' })));
    await settle();
    act(() => pending.get('1.21.3')!(inspection({ loader: '0.15.0' })));
    await settle();
    expect(inspectionText()).toContain('0.16.10');
  });

  it('checks by hand, showing "Sprawdzanie…" meanwhile', async () => {
    await show();
    let release!: (value: LoaderInspection) => void;
    inspect = () => new Promise((resolve) => (release = resolve));
    act(() => button('Sprawdź pliki')!.click());
    expect(button('Sprawdzanie…')!.disabled).toBe(true);
    act(() => release(inspection({ verified: 11, ready: false, message: 'Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric.' })));
    await settle();
    expect(inspectionText()).toBe('Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric. 0.16.9 · 11/12 bibliotek');
    expect(button('Sprawdź pliki')!.disabled).toBe(false);
  });

  it('adds a Fabric job for its version, then reads the queue and the status', async () => {
    // Only the status read after the action may count: the regular poll stays still.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const queue = await show();
    let release!: () => void;
    shell.on('nolt_queue_submit', () => new Promise<number>((resolve) => (release = () => resolve(3))));
    act(() => button('Dodaj Fabric do kolejki')!.click());
    expect(button('Rozpoczynanie…')!.disabled).toBe(true);
    expect(button('Sprawdź pliki')!.disabled).toBe(true);
    const polls = shell.named('nolt_fabric_status').length;
    release();
    await settle();
    expect(shell.named('nolt_queue_submit')).toEqual([{ kind: 'fabric', version: '1.21.4' }]);
    expect(queue.refresh).toHaveBeenCalledTimes(1);
    expect(shell.named('nolt_fabric_status').length).toBe(polls + 1);
    expect(shell.calls.some((call) => call.cmd === 'nolt_fabric_start')).toBe(false);
  });

  it.each([
    ['a fabric job', job({ kind: 'fabric', version: '1.21.4', state: 'queued' })],
    ['a game-fabric job', job({ kind: 'game-fabric', version: '1.21.4', state: 'running' })],
  ])('shows "Już w kolejce" while %s is pending for the version', async (_, pending) => {
    await show('1.21.4', queueModel([pending]));
    expect(button('Już w kolejce')!.disabled).toBe(true);
  });

  it('is not held by a game-quilt job or before the queue has loaded it cannot add', async () => {
    await show('1.21.4', queueModel([job({ kind: 'game-quilt', version: '1.21.4', state: 'running' })]));
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(false);
    view!.unmount();
    await show('1.21.4', queueModel([], { loaded: false }));
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(true);
  });

  it('shows failures of the submit, the inspection and the status read as their translated text', async () => {
    shell.on('nolt_queue_submit', () => {
      throw 'Poczekaj na zakończenie kontroli instancji.';
    });
    await show();
    act(() => button('Dodaj Fabric do kolejki')!.click());
    await settle();
    expect(textOf(view!.container.querySelector('[role="alert"]'))).toBe('Poczekaj na zakończenie kontroli instancji.');
    expect(button('Dodaj Fabric do kolejki')!.disabled).toBe(false);
    view!.unmount();
    inspect = () => {
      throw 'Nieprawidłowy katalog Fabric.';
    };
    await show();
    expect(textOf(view!.container.querySelector('[role="alert"]'))).toBe('Nieprawidłowy katalog Fabric.');
    view!.unmount();
    current = () => {
      throw 'poisoned lock: another task failed inside';
    };
    inspect = () => inspection();
    await show();
    expect(textOf(view!.container.querySelector('[role="alert"]'))).toBe('poisoned lock: another task failed inside');
  });
});
