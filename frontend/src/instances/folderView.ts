// The folder view's pure parts: the listing it reads, its mod and pack filters and
// sorts, and the runner that keeps one command of a view in flight.

export interface ModFileEntry {
  name: string;
  bytes: number;
  enabled: boolean;
  manageable: boolean;
}

export interface PackFileEntry {
  name: string;
  bytes: number | null;
  isFolder: boolean;
}

/** `nolt_instance_info`, `nolt_prepare_instance` and `nolt_set_mod_enabled`. */
export interface InstanceInfo {
  path: string;
  prepared: boolean;
  mods: ModFileEntry[];
  resourcepacks: PackFileEntry[];
  shaderpacks: PackFileEntry[];
}

export type ModFilter = 'all' | 'on' | 'off';
export type ModSort = 'name' | 'size' | 'enabled';
export type PackSort = 'name' | 'size';

let collator: Intl.Collator | undefined;
function names(): Intl.Collator {
  collator ??= new Intl.Collator();
  return collator;
}

function matches(name: string, search: string): boolean {
  const needle = search.trim().toLowerCase();
  return needle === '' || name.toLowerCase().includes(needle);
}

const modOrders: Record<ModSort, (a: ModFileEntry, b: ModFileEntry) => number> = {
  name: (a, b) => names().compare(a.name, b.name),
  size: (a, b) => b.bytes - a.bytes || names().compare(a.name, b.name),
  enabled: (a, b) => Number(b.enabled) - Number(a.enabled) || names().compare(a.name, b.name),
};

export function visibleMods(mods: readonly ModFileEntry[], search: string, filter: ModFilter, sort: ModSort): ModFileEntry[] {
  return mods
    .filter((mod) => matches(mod.name, search) && (filter === 'all' || mod.enabled === (filter === 'on')))
    .sort(modOrders[sort]);
}

export function visiblePacks(packs: readonly PackFileEntry[], search: string, sort: PackSort): PackFileEntry[] {
  const size = (pack: PackFileEntry) => pack.bytes ?? 0;
  return packs
    .filter((pack) => matches(pack.name, search))
    .sort(sort === 'size' ? (a, b) => size(b) - size(a) || names().compare(a.name, b.name) : (a, b) => names().compare(a.name, b.name));
}

export function totalBytes(entries: readonly { bytes: number | null }[]): number {
  return entries.reduce((sum, entry) => sum + (entry.bytes ?? 0), 0);
}

export interface RunnerHooks {
  setBusy: (busy: boolean) => void;
  setError: (text: string) => void;
  errorText: (failure: unknown) => string;
}

/**
 * At most one command of a view in flight: a background run is skipped while anything
 * runs or a user action is busy; a user action is skipped while another one is busy,
 * otherwise it waits for the run in flight, then runs.
 */
export function createFolderRunner(hooks: RunnerHooks) {
  let inFlight: Promise<unknown> | null = null;
  let busy = false;

  const track = <T>(work: () => Promise<T>): Promise<T> => {
    const running = work();
    const settled = running.then(
      () => undefined,
      () => undefined,
    );
    inFlight = settled;
    void settled.then(() => {
      if (inFlight === settled) inFlight = null;
    });
    return running;
  };

  return {
    background<T>(work: () => Promise<T>, onResult: (result: T) => void): void {
      if (inFlight !== null || busy) return;
      track(work).then(onResult, (failure) => hooks.setError(hooks.errorText(failure)));
    },
    async action<T>(work: () => Promise<T>, onResult: (result: T) => void): Promise<void> {
      if (busy) return;
      busy = true;
      hooks.setBusy(true);
      hooks.setError('');
      try {
        while (inFlight !== null) await inFlight;
        const result = await track(work);
        onResult(result);
        hooks.setError('');
      } catch (failure) {
        hooks.setError(hooks.errorText(failure));
      } finally {
        busy = false;
        hooks.setBusy(false);
      }
    },
  };
}

export type FolderRunner = ReturnType<typeof createFolderRunner>;
