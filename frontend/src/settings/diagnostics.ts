// The diagnostics report: a small JSON file of counters and state words that a user can
// pass on when asking for help. It never carries names, paths, logs, skins or account data,
// and every field is normalised, so whatever a caller hands in the file stays well formed.

import { offerDownload, shortReleaseDelayMs } from './download';

export const diagnosticsFileName = 'nolt-diagnostics.json';
const launcherName = 'NOLT Client';
const pageVersion = '1.0.0';

const panoramaWords = ['animated', 'still', 'evening', 'minimal', 'classic'] as const;
const gameStatusWords = ['ready', 'not-ready', 'unchecked'] as const;
const fabricStatusWords = ['ready', 'not-ready', 'not-required', 'unchecked'] as const;

export type DiagnosticsPanorama = (typeof panoramaWords)[number];
export type GameStatusWord = (typeof gameStatusWords)[number];
export type FabricStatusWord = (typeof fabricStatusWords)[number];

interface ReportHead {
  format: 1;
  launcher: string;
  version: string;
}

export interface AppDiagnostics extends ReportHead {
  scope: 'app';
  profiles: number | null;
  localStorageAvailable: boolean;
  catalogEntries: number | null;
  panorama: DiagnosticsPanorama;
}

export interface PreflightDiagnostics extends ReportHead {
  scope: 'preflight';
  gameStatus: GameStatusWord;
  expected: number | null;
  verified: number | null;
  missing: number | null;
  invalid: number | null;
  javaReady: boolean;
  fabricStatus: FabricStatusWord;
}

export type DiagnosticsReport = AppDiagnostics | PreflightDiagnostics;

/** What a caller hands in; anything may be missing or of the wrong type. */
export interface DiagnosticsInput {
  scope?: unknown;
  profiles?: unknown;
  localStorageAvailable?: unknown;
  catalogEntries?: unknown;
  panorama?: unknown;
  gameStatus?: unknown;
  expected?: unknown;
  verified?: unknown;
  missing?: unknown;
  invalid?: unknown;
  javaReady?: unknown;
  fabricStatus?: unknown;
}

function count(value: unknown): number | null {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : null;
}

function word<W extends string>(words: readonly W[], value: unknown, fallback: W): W {
  return words.find((candidate) => candidate === value) ?? fallback;
}

/** The report for `input`; never throws. */
export function buildDiagnosticsReport(input: DiagnosticsInput): DiagnosticsReport {
  const source: DiagnosticsInput = typeof input === 'object' && input !== null ? input : {};
  const head: ReportHead = { format: 1, launcher: launcherName, version: pageVersion };
  // Key order of the objects is the file's key order.
  if (source.scope === 'app') {
    return {
      ...head,
      scope: 'app',
      profiles: count(source.profiles),
      localStorageAvailable: source.localStorageAvailable === true,
      catalogEntries: count(source.catalogEntries),
      panorama: word(panoramaWords, source.panorama, 'minimal'),
    };
  }
  return {
    ...head,
    scope: 'preflight',
    gameStatus: word(gameStatusWords, source.gameStatus, 'unchecked'),
    expected: count(source.expected),
    verified: count(source.verified),
    missing: count(source.missing),
    invalid: count(source.invalid),
    javaReady: source.javaReady === true,
    fabricStatus: word(fabricStatusWords, source.fabricStatus, 'unchecked'),
  };
}

/** The file's text: two-space indentation and one final line feed. */
export function diagnosticsReportText(input: DiagnosticsInput): string {
  return `${JSON.stringify(buildDiagnosticsReport(input), null, 2)}\n`;
}

/** Builds the report and offers it as "nolt-diagnostics.json"; the caller catches failures. */
export function downloadDiagnosticsReport(input: DiagnosticsInput): void {
  offerDownload(diagnosticsReportText(input), diagnosticsFileName, shortReleaseDelayMs);
}

/** The parts of a launch preflight reply that the report reads. */
export interface PreflightReply {
  game?: { expected?: unknown; verified?: unknown; missing?: unknown; invalid?: unknown } | null;
  javaVersion?: unknown;
}

/** The loader inspection as the readiness window holds it. */
export type LoaderInspectionOutcome =
  | { kind: 'unchecked' }
  | { kind: 'failed' }
  | { kind: 'answered'; ready?: unknown; loader?: unknown };

/**
 * The "preflight" input of the launch readiness window: from the preflight reply (none
 * before a check answered), the loader inspection and the instance's pinned loader version.
 */
export function preflightDiagnosticsInput(
  reply: PreflightReply | null | undefined,
  instanceLoader: string,
  pinnedLoaderVersion: string | undefined,
  inspection: LoaderInspectionOutcome,
): DiagnosticsInput {
  const game = reply?.game ?? null;
  let gameStatus: GameStatusWord = 'unchecked';
  if (reply) {
    const expected = count(game?.expected);
    const ready =
      game !== null &&
      expected !== null &&
      expected > 0 &&
      game.verified === expected &&
      game.missing === 0 &&
      game.invalid === 0;
    gameStatus = ready ? 'ready' : 'not-ready';
  }
  return {
    scope: 'preflight',
    gameStatus,
    expected: game?.expected,
    verified: game?.verified,
    missing: game?.missing,
    invalid: game?.invalid,
    javaReady: typeof reply?.javaVersion === 'string' && reply.javaVersion !== '',
    fabricStatus: loaderStatusWord(instanceLoader, pinnedLoaderVersion, inspection),
  };
}

/** The loader's word (`fabricStatus`) of a readiness report: the one rule for it. */
export function loaderStatusWord(
  instanceLoader: string,
  pinnedLoaderVersion: string | undefined,
  inspection: LoaderInspectionOutcome,
): FabricStatusWord {
  if (instanceLoader === 'Vanilla') return 'not-required';
  if (inspection.kind === 'unchecked') return 'unchecked';
  if (inspection.kind === 'failed') return 'not-ready';
  const pinned = pinnedLoaderVersion !== undefined && pinnedLoaderVersion !== '';
  const ready = inspection.ready === true && (!pinned || inspection.loader === pinnedLoaderVersion);
  return ready ? 'ready' : 'not-ready';
}
