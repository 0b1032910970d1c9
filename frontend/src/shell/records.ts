// The records that reach the page from the core's status commands, as the shell and
// its views read them. Fields the page does not read may be present too.

/** `nolt_game_status`. */
export interface GameStatus {
  state: 'idle' | 'checking' | 'running' | 'exited' | 'error' | (string & {});
  instance?: string | null;
  exitCode?: number | null;
  preparationMs?: number | null;
  startedAt?: number | null;
  playedMs?: number | null;
  [key: string]: unknown;
}

/** `nolt_account_status`. */
export interface AccountStatus {
  signedIn: boolean;
  name?: string | null;
  busy: boolean;
  canRenew?: boolean;
  remembered?: boolean;
  vaultState?: string;
  [key: string]: unknown;
}

/** True while a game is being prepared or played. */
export function isGameBusy(status: GameStatus | null | undefined): boolean {
  return status?.state === 'checking' || status?.state === 'running';
}

export type QueueKind = 'vanilla' | 'fabric' | 'game-fabric' | 'quilt' | 'game-quilt' | 'java' | 'java-check';
export type QueueState = 'queued' | 'running' | 'cancelling' | 'done' | 'cancelled' | 'error';

export interface QueueMetrics {
  stage: string;
  message: string;
  filesDone: number;
  filesTotal: number;
  bytesDone: number;
  bytesTotal: number;
  downloaded: number;
  rate: number | null;
  etaSeconds: number | null;
}

/** One entry of `nolt_queue_status`. */
export interface QueueJob {
  id: number;
  kind: QueueKind | (string & {});
  version: string;
  state: QueueState | (string & {});
  phase: string;
  phaseNumber: number;
  phaseCount: number;
  metrics: QueueMetrics;
}

/** A job that still occupies the queue. */
export function isActiveJob(job: { state: string }): boolean {
  return job.state === 'queued' || job.state === 'running' || job.state === 'cancelling';
}

/** `nolt_update_configuration`. */
export interface UpdateConfiguration {
  state: 'configured' | (string & {});
  current: string;
}

/** `nolt_update_check`. */
export interface UpdateCheck {
  state: 'available' | (string & {});
  current: string;
  version: string;
  bytes: number;
  sha256: string;
  /** Seconds since the Unix epoch; the release is offered only before it. */
  expiresAt: number | null;
  [key: string]: unknown;
}

/** `nolt_discord_status`. */
export interface DiscordStatus {
  configured: boolean;
  enabled: boolean;
  state: string;
}

/** A skin in the page's form: Base64 PNG and the arm model. */
export interface SkinData {
  png: string;
  slim: boolean;
}

/** The Mojang version catalog the page keeps. */
export interface VersionCatalog {
  latest: { release: string; snapshot: string };
  versions: readonly VersionEntry[];
  fetchedAt: string;
}

export interface VersionEntry {
  id: string;
  type: string;
  url: string;
  sha1: string;
  releaseTime: string;
}

/** What a details request for one catalog entry gives. */
export interface VersionDetails {
  id: string;
  type: string;
  libraries: number;
  javaMajor: number | null;
  javaComponent: string | null;
  clientBytes: number | null;
  sha1: string;
}

/** A profile as the core receives it. */
export interface CoreProfile {
  id: string;
  name: string;
  version: string;
  loader: string;
  ram: number;
}

/** What the modpack browser reports after an install. */
export interface PackInstallResult {
  profile: CoreProfile;
  fabricVersion: string;
  files: number;
}

/** The staged update package (`nolt_update_stage`, `nolt_update_verify_staged`). */
export interface StagedUpdateRecord {
  version: string;
  sha256: string;
  folder?: string;
  archive?: string;
  [key: string]: unknown;
}
