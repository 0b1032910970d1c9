// The shell's status poll: game and account status together, quick while something
// happens, slow when all is quiet, slower again while the window is hidden. A poll
// never overlaps itself and nothing is reported after the poll was stopped.

import { invokeCommand } from '../shared/invoke';
import { isGameBusy, type AccountStatus, type GameStatus } from './records';

export const busyPollMs = 1500;
export const quietPollMs = 8000;
export const hiddenBusyPollMs = 5000;
export const hiddenQuietPollMs = 20000;

/** The wait before the next poll, from the delay the last poll chose and the visibility. */
export function nextStatusPollDelay(chosen: number, hidden: boolean): number {
  if (!hidden) return chosen;
  return chosen === busyPollMs ? hiddenBusyPollMs : hiddenQuietPollMs;
}

export interface StatusPollOptions {
  onAnswer: (game: GameStatus, account: AccountStatus) => void;
  invoke?: typeof invokeCommand;
  doc?: Document;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Starts polling at once; the returned function stops it for good. */
export function startStatusPoll({ onAnswer, invoke = invokeCommand, doc = document }: StatusPollOptions): () => void {
  let running = false;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const poll = async (): Promise<void> => {
    if (running || stopped) return;
    clearTimeout(timer);
    timer = undefined;
    running = true;
    let delay = busyPollMs;
    try {
      const [game, account] = await Promise.all([
        invoke<GameStatus>('nolt_game_status'),
        invoke<AccountStatus>('nolt_account_status'),
      ]);
      if (!stopped && isRecord(game) && isRecord(account)) {
        onAnswer(game, account);
        if (account.busy !== true && !isGameBusy(game)) delay = quietPollMs;
      }
    } catch {
      // Silent: the poll keeps its quick rhythm until both calls answer again.
    } finally {
      running = false;
    }
    if (stopped) return;
    timer = setTimeout(() => void poll(), nextStatusPollDelay(delay, doc.visibilityState === 'hidden'));
  };

  const onVisibility = () => {
    if (doc.visibilityState === 'visible') void poll();
  };
  doc.addEventListener('visibilitychange', onVisibility);
  void poll();

  return () => {
    stopped = true;
    clearTimeout(timer);
    doc.removeEventListener('visibilitychange', onVisibility);
  };
}
