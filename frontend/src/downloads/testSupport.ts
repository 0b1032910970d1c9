// Test-only: a stand-in for the native shell's command channel and for the queue model.

import { vi } from 'vitest';
import type { QueueJob, QueueMetrics } from '../shell/records';
import type { QueueModel } from '../shell/viewProps';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Replaces the answer of one command: a value, a thrown error text, or a promise. */
  on: (cmd: string, handler: Handler) => void;
  named: (cmd: string) => Record<string, unknown>[];
}

/** Installs a shell whose commands answer from `handlers`; an unknown command rejects. */
export function installShell(handlers: Record<string, Handler> = {}): FakeShell {
  const table = new Map(Object.entries(handlers));
  const calls: FakeShell['calls'] = [];
  window.__NOLT_SHELL__ = {
    invoke: (cmd, args) => {
      calls.push({ cmd, args });
      const handler = table.get(cmd);
      if (!handler) return Promise.reject(`no handler for ${cmd}`);
      try {
        return Promise.resolve(handler(args));
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
  };
  return {
    calls,
    on: (cmd, handler) => table.set(cmd, handler),
    named: (cmd) => calls.filter((call) => call.cmd === cmd).map((call) => call.args),
  };
}

export function removeShell(): void {
  delete window.__NOLT_SHELL__;
}

export function metrics(patch: Partial<QueueMetrics> = {}): QueueMetrics {
  return {
    stage: 'running',
    message: '',
    filesDone: 0,
    filesTotal: 0,
    bytesDone: 0,
    bytesTotal: 0,
    downloaded: 0,
    rate: null,
    etaSeconds: null,
    ...patch,
  };
}

export function job(patch: Partial<Omit<QueueJob, 'metrics'>> & { metrics?: Partial<QueueMetrics> } = {}): QueueJob {
  const { metrics: metricPatch, ...rest } = patch;
  return {
    id: 1,
    kind: 'vanilla',
    version: '1.21.4',
    state: 'queued',
    phase: 'vanilla',
    phaseNumber: 1,
    phaseCount: 1,
    ...rest,
    metrics: metrics(metricPatch),
  };
}

export function queueModel(jobs: QueueJob[] = [], patch: Partial<QueueModel> = {}): QueueModel {
  return { jobs, error: '', loaded: true, refresh: vi.fn(), activeCount: 0, ...patch };
}

/** The visible text of an element with its blanks collapsed. */
export function textOf(element: Element | null | undefined): string {
  return (element?.textContent ?? '').replace(/\s+/g, ' ').trim();
}

export function buttonNamed(root: ParentNode, name: string): HTMLButtonElement | undefined {
  return [...root.querySelectorAll('button')].find((button) => textOf(button) === name);
}
