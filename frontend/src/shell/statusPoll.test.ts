import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startStatusPoll } from './statusPoll';
import type { AccountStatus, GameStatus } from './records';

let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
});

afterEach(() => {
  vi.useRealTimers();
});

function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

interface Script {
  game?: GameStatus | Error;
  account?: AccountStatus | Error;
}

/** A core whose answers the test sets; counts the game-status calls. */
function fakeCore(script: Script) {
  const calls: string[] = [];
  const invoke = vi.fn((cmd: string) => {
    calls.push(cmd);
    const value = cmd === 'nolt_game_status' ? script.game : script.account;
    return value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
  }) as unknown as typeof import('../shared/invoke').invokeCommand;
  return { invoke, polls: () => calls.filter((cmd) => cmd === 'nolt_game_status').length };
}

const idle: GameStatus = { state: 'idle' };
const running: GameStatus = { state: 'running', instance: 'a' };
const quietAccount: AccountStatus = { signedIn: false, busy: false };
const busyAccount: AccountStatus = { signedIn: false, busy: true };

describe('status poll rhythm', () => {
  it.each([
    ['a quiet core', { game: idle, account: quietAccount }, 'visible', 8000],
    ['a quiet core, hidden window', { game: idle, account: quietAccount }, 'hidden', 20000],
    ['a running game', { game: running, account: quietAccount }, 'visible', 1500],
    ['a running game, hidden window', { game: running, account: quietAccount }, 'hidden', 5000],
    ['a game being checked', { game: { state: 'checking' }, account: quietAccount }, 'visible', 1500],
    ['a busy account', { game: idle, account: busyAccount }, 'visible', 1500],
    ['a failing call', { game: idle, account: new Error('Stan konta jest niedostępny.') }, 'visible', 1500],
    ['a failing call, hidden window', { game: new Error('Stan gry niedostępny.'), account: quietAccount }, 'hidden', 5000],
  ] as const)('after %s the next poll waits %i ms', async (_name, script, state, delay) => {
    visibility = state;
    const core = fakeCore(script as Script);
    const stop = startStatusPoll({ onAnswer: () => undefined, invoke: core.invoke });
    await vi.advanceTimersByTimeAsync(0);
    expect(core.polls()).toBe(1);
    await vi.advanceTimersByTimeAsync(delay - 1);
    expect(core.polls()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(core.polls()).toBe(2);
    stop();
  });

  it('asks for both statuses together and reports them only when both answer', async () => {
    const answers: [GameStatus, AccountStatus][] = [];
    const script: Script = { game: running, account: new Error('x') };
    const core = fakeCore(script);
    const stop = startStatusPoll({ onAnswer: (game, account) => answers.push([game, account]), invoke: core.invoke });
    await vi.advanceTimersByTimeAsync(0);
    expect(answers).toEqual([]);
    script.account = quietAccount;
    await vi.advanceTimersByTimeAsync(1500);
    expect(answers).toEqual([[running, quietAccount]]);
    stop();
  });

  it('never overlaps itself: a poll still waiting blocks the visibility poll', async () => {
    let release: (value: GameStatus) => void = () => undefined;
    const invoke = vi.fn((cmd: string) =>
      cmd === 'nolt_game_status' ? new Promise<GameStatus>((resolve) => (release = resolve)) : Promise.resolve(quietAccount),
    ) as unknown as typeof import('../shared/invoke').invokeCommand;
    const stop = startStatusPoll({ onAnswer: () => undefined, invoke });
    setVisibility('hidden');
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(30000);
    expect(invoke).toHaveBeenCalledTimes(2);
    release(idle);
    await vi.advanceTimersByTimeAsync(8000);
    expect(invoke).toHaveBeenCalledTimes(4);
    stop();
  });

  it('polls at once when the window shows again and drops the pending timer', async () => {
    const core = fakeCore({ game: idle, account: quietAccount });
    const stop = startStatusPoll({ onAnswer: () => undefined, invoke: core.invoke });
    await vi.advanceTimersByTimeAsync(0);
    setVisibility('hidden');
    await vi.advanceTimersByTimeAsync(3000);
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(0);
    expect(core.polls()).toBe(2);
    // The earlier timer (8 s from the first poll) is gone; the next poll is 8 s after this one.
    await vi.advanceTimersByTimeAsync(7999);
    expect(core.polls()).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(core.polls()).toBe(3);
    stop();
  });

  it('reports nothing and polls no more once stopped, even for an answer in flight', async () => {
    let release: (value: GameStatus) => void = () => undefined;
    const onAnswer = vi.fn();
    const invoke = vi.fn((cmd: string) =>
      cmd === 'nolt_game_status' ? new Promise<GameStatus>((resolve) => (release = resolve)) : Promise.resolve(quietAccount),
    ) as unknown as typeof import('../shared/invoke').invokeCommand;
    const stop = startStatusPoll({ onAnswer, invoke });
    stop();
    release(idle);
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(60000);
    expect(onAnswer).not.toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});
