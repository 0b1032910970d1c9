// Test-only: a stand-in for the core with one answer function per command,
// recording every call, and a promise a test settles itself.

export type Answer = (args: Record<string, unknown>) => unknown;

export interface CoreCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** An `invoke` that answers from `answers` (a command without one throws) and records each call. */
export function fakeCore(answers: Record<string, Answer>) {
  const calls: CoreCall[] = [];
  const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push({ cmd, args });
    const answer = answers[cmd];
    if (!answer) throw new Error(`unexpected ${cmd}`);
    return answer(args);
  };
  return {
    invoke: invoke as never,
    calls,
    of: (cmd: string) => calls.filter((call) => call.cmd === cmd),
    names: () => calls.map((call) => call.cmd),
  };
}

/** A promise settled from the test. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}
