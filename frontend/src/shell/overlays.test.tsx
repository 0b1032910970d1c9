import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type Mounted } from '../testing/render';
import { ErrorBoundary } from './ErrorBoundary';
import { Toast } from './Overlays';
import { useToast } from './useToast';
import { applyGameStatus, nextLaunchHistory } from './gameStatus';
import type { ProfileStore } from '../shared/store';

let mounted: Mounted | undefined;
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

describe('toast', () => {
  let show: (text: string) => void = () => undefined;
  function Host() {
    const [toast, showToast] = useToast();
    show = showToast;
    return <Toast text={toast} />;
  }
  const shown = () => mounted!.container.querySelector('.toast')?.textContent ?? null;

  beforeEach(() => {
    vi.useFakeTimers();
    mounted = mount(<Host />);
  });

  it('shows one text with its icon for 3.5 s', async () => {
    act(() => show('Usunięto profil.'));
    expect(mounted!.container.querySelector('.toast[role="status"] svg')).not.toBeNull();
    expect(shown()).toBe('Usunięto profil.');
    await act(() => vi.advanceTimersByTimeAsync(3499));
    expect(shown()).toBe('Usunięto profil.');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(shown()).toBeNull();
  });

  it('replaces the text at once, and the new one lasts 3.5 s from its own start', async () => {
    act(() => show('Pierwszy'));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    act(() => show('Drugi'));
    expect(shown()).toBe('Drugi');
    await act(() => vi.advanceTimersByTimeAsync(3499));
    expect(shown()).toBe('Drugi');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(shown()).toBeNull();
  });

  it('does not extend the time when the same text is raised again', async () => {
    act(() => show('Przygotowano eksport profili.'));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    act(() => show('Przygotowano eksport profili.'));
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(shown()).toBeNull();
  });
});

describe('error boundary', () => {
  function Failing(): never {
    throw new Error('render failed');
  }

  it('replaces everything below it with the recovery screen, which reloads', () => {
    const reload = vi.fn();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mounted = mount(
      <ErrorBoundary reload={reload}>
        <p>przed</p>
        <Failing />
      </ErrorBoundary>,
    );
    consoleError.mockRestore();
    const screen = mounted.container.querySelector('main.app-failure[role="alert"]');
    expect(screen).not.toBeNull();
    expect(mounted.container.textContent).not.toContain('przed');
    expect(screen!.querySelector('h1')!.textContent).toBe('Interfejs napotkał błąd');
    expect(screen!.querySelector('p')!.textContent).toBe('Spróbuj ponownie załadować NOLT. Nie usuwamy ustawień ani plików gry.');
    const button = screen!.querySelector('button.primary') as HTMLButtonElement;
    expect(button.textContent).toBe('Załaduj ponownie');
    act(() => button.click());
    expect(reload).toHaveBeenCalledOnce();
  });

  it('stays failed for the page load, even when the children would render now', () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mounted = mount(
      <ErrorBoundary>
        <Failing />
      </ErrorBoundary>,
    );
    mounted.rerender(
      <ErrorBoundary>
        <p>działa</p>
      </ErrorBoundary>,
    );
    consoleError.mockRestore();
    expect(mounted.container.querySelector('.app-failure')).not.toBeNull();
    expect(mounted.container.textContent).not.toContain('działa');
  });

  it('renders its children while nothing fails', () => {
    mounted = mount(
      <ErrorBoundary>
        <p>działa</p>
      </ErrorBoundary>,
    );
    expect(mounted.container.textContent).toBe('działa');
  });
});

describe('game status handler', () => {
  const store = (instances: unknown[]): ProfileStore => ({
    instances,
    preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'animated' },
  });
  const profile = { id: 'a', name: 'A', version: '1.21.4', loader: 'Vanilla', ram: 4 };

  it('moves the last play time and the launch history forward for a new launch', () => {
    const before = store([{ ...profile, lastPlayed: 100, launchHistory: [100, 100, -5, 'x', 50] }, { ...profile, id: 'b' }]);
    const after = applyGameStatus(before, { state: 'running', instance: 'a', startedAt: 200 });
    expect(after.instances[0]).toMatchObject({ lastPlayed: 200, launchHistory: [200, 100, 50] });
    expect(after.instances[1]).toBe(before.instances[1]);
  });

  it('counts a finished session once and leaves the store untouched when nothing changes', () => {
    const before = store([{ ...profile }]);
    const exited = { state: 'exited', instance: 'a', startedAt: 300, playedMs: 60000, exitCode: 0, preparationMs: 5 };
    const once = applyGameStatus(before, exited);
    expect(once.instances[0]).toMatchObject({ lastPlayed: 300, playtimeMs: 60000, sessionCount: 1, lastCountedSession: 300 });
    expect(applyGameStatus(once, exited)).toBe(once);
    expect(applyGameStatus(before, { state: 'idle' })).toBe(before);
    expect(applyGameStatus(before, { state: 'running', instance: 'missing', startedAt: 5 })).toBe(before);
  });

  it('keeps at most ten distinct launches, newest first', () => {
    const history = nextLaunchHistory(50, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 50, 8.64e15 + 1]);
    expect(history).toEqual([50, 11, 10, 9, 8, 7, 6, 5, 4, 3]);
  });
});
