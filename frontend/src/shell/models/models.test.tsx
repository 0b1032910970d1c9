import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type Mounted } from '../../testing/render';
import type { invokeCommand } from '../../shared/invoke';
import type { DiscordStatus, UpdateCheck } from '../records';
import { discordPreferenceKey, useDiscordModel } from './discordModel';
import { autoCheckKey, useUpdateModel } from './updateModel';

type Invoke = typeof invokeCommand;

let visibility: DocumentVisibilityState = 'visible';
let mounted: Mounted | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  window.localStorage.removeItem(autoCheckKey);
  window.localStorage.removeItem(discordPreferenceKey);
});

afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

function setVisibility(state: DocumentVisibilityState) {
  act(() => {
    visibility = state;
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

/** Mounts a hook and keeps its latest result. */
function hook<T, P>(use: (props: P) => T, props: P): { current: T; rerender: (next: P) => void } {
  const box = { current: undefined as T, rerender: (_: P) => undefined as void };
  function Probe(p: { value: P }) {
    box.current = use(p.value);
    return null;
  }
  mounted = mount(<Probe value={props} />);
  box.rerender = (next) => mounted!.rerender(<Probe value={next} />);
  return box;
}

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe('update model', () => {
  const hour = 3600;
  function updateCore(check: Partial<UpdateCheck> | Error, configuration = { state: 'configured', current: '1.0.0' }) {
    const calls: string[] = [];
    const invoke = vi.fn((cmd: string) => {
      calls.push(cmd);
      if (cmd === 'nolt_update_configuration') return Promise.resolve(configuration);
      if (cmd === 'nolt_update_check') return check instanceof Error ? Promise.reject(check.message) : Promise.resolve(check);
      return Promise.reject('unexpected');
    }) as unknown as Invoke;
    return { invoke, checks: () => calls.filter((cmd) => cmd === 'nolt_update_check').length };
  }
  const offered = (expiresIn: number): Partial<UpdateCheck> => ({
    state: 'available',
    current: '1.0.0',
    version: '1.0.1',
    sha256: 'ab',
    bytes: 10,
    expiresAt: Date.now() / 1000 + expiresIn,
  });

  it('checks once when visible at start, then not again for six hours', async () => {
    const core = updateCore(offered(24 * hour));
    const model = hook(() => useUpdateModel(core.invoke), {});
    await flush();
    await flush();
    expect(core.checks()).toBe(1);
    expect(model.current.available).toBe(true);
    await wait(6 * hour * 1000 - 60000);
    expect(core.checks()).toBe(1);
    await wait(60000);
    expect(core.checks()).toBe(2);
  });

  it('waits for a visible tick when started hidden, and never checks with automatic checking off', async () => {
    visibility = 'hidden';
    const core = updateCore(offered(hour));
    hook(() => useUpdateModel(core.invoke), {});
    await flush();
    await wait(120000);
    expect(core.checks()).toBe(0);
    setVisibility('visible');
    await flush();
    expect(core.checks()).toBe(1);

    mounted!.unmount();
    mounted = undefined;
    window.localStorage.setItem(autoCheckKey, 'off');
    const quiet = updateCore(offered(hour));
    hook(() => useUpdateModel(quiet.invoke), {});
    await flush();
    await wait(120000);
    expect(quiet.checks()).toBe(0);
  });

  it('stops offering a release whose manifest expired, within a minute', async () => {
    const core = updateCore(offered(90));
    const model = hook(() => useUpdateModel(core.invoke), {});
    await flush();
    await flush();
    expect(model.current.available).toBe(true);
    await wait(60000);
    expect(model.current.available).toBe(true);
    await wait(60000);
    expect(model.current.available).toBe(false);
  });

  it('does nothing without a configured channel and words a failed configuration read', async () => {
    const core = updateCore(offered(hour), { state: 'disabled', current: '1.0.0' });
    hook(() => useUpdateModel(core.invoke), {});
    await flush();
    await wait(120000);
    expect(core.checks()).toBe(0);

    mounted!.unmount();
    const failing = vi.fn(() => Promise.reject('x')) as unknown as Invoke;
    const model = hook(() => useUpdateModel(failing), {});
    await flush();
    expect(model.current.configError).toBe('Nie można odczytać konfiguracji aktualizacji.');
  });
});

describe('Discord model', () => {
  function discordCore(initial: DiscordStatus, switchAnswer?: (enabled: boolean) => DiscordStatus | Error) {
    const calls: [string, unknown][] = [];
    let status = initial;
    const invoke = vi.fn((cmd: string, args?: { enabled?: boolean }) => {
      calls.push([cmd, args]);
      if (cmd === 'nolt_discord_status') return Promise.resolve(status);
      const answer = switchAnswer ? switchAnswer(args!.enabled!) : { ...status, enabled: args!.enabled! };
      if (answer instanceof Error) return Promise.reject(answer.message);
      status = answer;
      return Promise.resolve(answer);
    }) as unknown as Invoke;
    return { invoke, calls, reads: () => calls.filter(([cmd]) => cmd === 'nolt_discord_status').length };
  }
  const off: DiscordStatus = { configured: true, enabled: false, state: 'off' };

  it.each([
    ['no answer, native off', null, false, [], true],
    ['no answer, native on', null, true, [false], true],
    ['"off", native on', 'off', true, [false], false],
    ['"on", native off', 'on', false, [true], false],
    ['"on", native on', 'on', true, [], false],
  ] as const)('at start with %s it switches %j and asks consent: %s', async (_name, stored, enabled, switches, ask) => {
    if (stored) window.localStorage.setItem(discordPreferenceKey, stored);
    const core = discordCore({ ...off, enabled });
    const model = hook(() => useDiscordModel(false, core.invoke), {});
    await flush();
    await flush();
    const sent = core.calls.filter(([cmd]) => cmd === 'nolt_discord_set_enabled').map(([, args]) => (args as { enabled: boolean }).enabled);
    expect(sent).toEqual(switches);
    expect(model.current.askConsent).toBe(ask);
    expect(model.current.working).toBe(false);
  });

  it('reads the status every 4 s only while active and visible', async () => {
    const core = discordCore(off);
    const model = hook((p: { active: boolean }) => useDiscordModel(p.active, core.invoke), { active: false });
    await flush();
    await wait(20000);
    expect(core.reads()).toBe(1);
    model.rerender({ active: true });
    await flush();
    expect(core.reads()).toBe(2);
    await wait(4000);
    expect(core.reads()).toBe(3);
    setVisibility('hidden');
    await wait(8000);
    expect(core.reads()).toBe(3);
  });

  it('stores "on" only after the core confirms, and "off" at once', async () => {
    const refused = discordCore(off, () => new Error('Integracja Discord niedostępna.'));
    const model = hook(() => useDiscordModel(false, refused.invoke), {});
    await flush();
    act(() => model.current.toggle(true));
    await flush();
    expect(window.localStorage.getItem(discordPreferenceKey)).toBeNull();
    expect(model.current.error).toBe('Integracja Discord niedostępna.');
    expect(model.current.askConsent).toBe(true);

    act(() => model.current.toggle(false));
    expect(window.localStorage.getItem(discordPreferenceKey)).toBe('off');
    await flush();
    expect(model.current.askConsent).toBe(false);
  });
});
