import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import type { LoaderInspection } from './FabricInstallerPanel';
import {
  inspectLoader,
  LoaderReadinessRow,
  loaderDiagnosticStatus,
  loaderRowState,
  loaderRowText,
  uncheckedLoader,
  type LoaderCheck,
} from './LoaderReadinessRow';
import { buttonNamed, installShell, removeShell, textOf } from './testSupport';

const inspection = (patch: Partial<LoaderInspection> = {}): LoaderInspection => ({
  game: '1.21.4',
  loader: '0.16.10',
  expected: 12,
  verified: 12,
  ready: true,
  message: 'Profil i biblioteki Fabric zweryfikowane.',
  ...patch,
});
const inspected = (patch: Partial<LoaderInspection> = {}): LoaderCheck => ({ inspection: inspection(patch), error: '' });
const failed: LoaderCheck = { inspection: null, error: 'Nieprawidłowy katalog Fabric.' };
const notReady = inspected({ ready: false, verified: 3, message: 'Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric.' });

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
});

describe('inspectLoader', () => {
  it.each([
    ['Fabric', 'nolt_fabric_inspect'],
    ['Quilt', 'nolt_quilt_inspect'],
  ])('asks %s with %s for the game version', async (loader, command) => {
    const shell = installShell({ [command]: () => inspection() });
    await expect(inspectLoader(loader, '1.21.4')).resolves.toEqual({ inspection: inspection(), error: '' });
    expect(shell.calls).toEqual([{ cmd: command, args: { game: '1.21.4' } }]);
  });

  it('turns a failure into its text instead of rejecting', async () => {
    installShell({
      nolt_quilt_inspect: () => {
        throw 'Nieobsługiwana wersja Quilt.';
      },
    });
    await expect(inspectLoader('Quilt', '1.21.4')).resolves.toEqual({ inspection: null, error: 'Nieobsługiwana wersja Quilt.' });
  });

  it.each(['Vanilla', 'Forge', 'toString'])('sends nothing for %s', async (loader) => {
    const shell = installShell();
    await expect(inspectLoader(loader, '1.21.4')).resolves.toEqual(uncheckedLoader);
    expect(shell.calls).toEqual([]);
  });
});

describe('loader row rules', () => {
  it.each<[string, string, LoaderCheck, string | undefined, string, string, string]>([
    ['Vanilla', 'Vanilla', uncheckedLoader, undefined, 'Vanilla nie wymaga modloadera', 'ok', 'not-required'],
    ['Fabric before a check', 'Fabric', uncheckedLoader, undefined, 'Fabric — Do sprawdzenia', 'pending', 'unchecked'],
    ['Quilt before a check', 'Quilt', uncheckedLoader, undefined, 'Quilt — Do sprawdzenia', 'pending', 'unchecked'],
    [
      'a ready Fabric',
      'Fabric',
      inspected(),
      undefined,
      'Fabric 0.16.10 · Profil i biblioteki Fabric zweryfikowane.',
      'ok',
      'ready',
    ],
    [
      'a Fabric that is not ready',
      'Fabric',
      notReady,
      undefined,
      'Fabric 0.16.10 · Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric.',
      'error',
      'not-ready',
    ],
    ['a failed inspection', 'Fabric', failed, undefined, 'Nieprawidłowy katalog Fabric.', 'error', 'not-ready'],
    [
      'a ready Quilt',
      'Quilt',
      inspected({ loader: '0.27.1', message: 'Profil i biblioteki Quilt zweryfikowane.' }),
      undefined,
      'Quilt 0.27.1 · Profil i biblioteki Quilt zweryfikowane.',
      'ok',
      'ready',
    ],
    ['a pinned pack whose version is ready', 'Fabric', inspected({ loader: '0.16.9' }), '0.16.9', 'Fabric 0.16.9 · Profil i biblioteki Fabric zweryfikowane.', 'ok', 'ready'],
    [
      'a pinned pack with another ready version',
      'Fabric',
      inspected({ loader: '0.16.10' }),
      '0.16.9',
      'Paczka wymaga Fabric 0.16.9 · Dostępny: 0.16.10',
      'pending',
      'not-ready',
    ],
    [
      'a pinned pack before a check',
      'Fabric',
      uncheckedLoader,
      '0.16.9',
      'Paczka wymaga Fabric 0.16.9 · dokładna wersja nie została jeszcze przygotowana.',
      'pending',
      'unchecked',
    ],
    [
      'a pinned pack whose inspection failed',
      'Fabric',
      failed,
      '0.16.9',
      'Paczka wymaga Fabric 0.16.9 · dokładna wersja nie została jeszcze przygotowana.',
      'error',
      'not-ready',
    ],
    ['a Forge instance', 'Forge', uncheckedLoader, undefined, 'Forge — instalacja nie została jeszcze wdrożona.', 'pending', 'unchecked'],
  ])('%s', (_, loader, check, pinned, text, state, diagnostic) => {
    expect(loaderRowText(loader, check, pinned)).toBe(text);
    expect(loaderRowState(loader, check, pinned)).toBe(state);
    expect(loaderDiagnosticStatus(loader, check, pinned)).toBe(diagnostic);
  });
});

describe('LoaderReadinessRow', () => {
  function show(props: Partial<Parameters<typeof LoaderReadinessRow>[0]> = {}) {
    const all = { version: '1.21.4', loader: 'Fabric', check: uncheckedLoader, openManualInstall: vi.fn(), onError: vi.fn(), ...props };
    view = mount(<LoaderReadinessRow {...all} />);
    return all;
  }

  it.each([
    ['Vanilla', uncheckedLoader, '✓', 'ok'],
    ['Fabric', failed, '!', 'error'],
    ['Fabric', uncheckedLoader, '·', 'pending'],
  ])('marks a %s row', (loader, check, mark, state) => {
    show({ loader, check });
    const row = view!.container.querySelector('.launch-row')!;
    expect(row.classList.contains(state)).toBe(true);
    expect(textOf(row.querySelector('.launch-indicator'))).toBe(mark);
    expect(textOf(row.querySelector('strong'))).toBe('Modloader');
  });

  it('opens the manual-install page for Fabric with the version chosen', () => {
    const props = show({ loader: 'Fabric' });
    act(() => buttonNamed(view!.container, 'Fabric')!.click());
    expect(props.openManualInstall).toHaveBeenCalledWith('1.21.4');
  });

  it('queues the game with Quilt, then opens the manual-install page', async () => {
    const shell = installShell({ nolt_queue_submit: () => 5 });
    const props = show({ loader: 'Quilt' });
    act(() => buttonNamed(view!.container, 'Przygotuj Quilt')!.click());
    await settle();
    expect(shell.calls).toEqual([{ cmd: 'nolt_queue_submit', args: { kind: 'game-quilt', version: '1.21.4' } }]);
    expect(props.openManualInstall).toHaveBeenCalledWith('1.21.4');
    expect(props.onError).not.toHaveBeenCalled();
  });

  it('hands a refused Quilt job to the dialog and stays', async () => {
    installShell({
      nolt_queue_submit: () => {
        throw 'Kolejka jest pełna. Wyczyść zakończone zadania.';
      },
    });
    const props = show({ loader: 'Quilt' });
    act(() => buttonNamed(view!.container, 'Przygotuj Quilt')!.click());
    await settle();
    expect(props.onError).toHaveBeenCalledWith('Kolejka jest pełna. Wyczyść zakończone zadania.');
    expect(props.openManualInstall).not.toHaveBeenCalled();
    expect(buttonNamed(view!.container, 'Przygotuj Quilt')!.disabled).toBe(false);
  });

  it.each([
    ['Fabric', '1.19.4'],
    ['Quilt', '1.21.'],
    ['Vanilla', '1.21.4'],
    ['Forge', '1.21.4'],
  ])('offers no action for %s %s', (loader, version) => {
    show({ loader, version });
    expect(view!.container.querySelector('button')).toBeNull();
  });
});
