// The mod loader row of the launch readiness dialog. The dialog runs `inspectLoader`
// beside its game-file and Java check and hands the outcome to the row; the row words it,
// marks it and offers the way to prepare the loader.

import { loaderStatusWord, type FabricStatusWord, type LoaderInspectionOutcome } from '../settings/diagnostics';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { LoaderInspection } from './FabricInstallerPanel';
import { useSingleFlight } from './useSingleFlight';

/** What one loader inspection of the dialog gave: a reply, a failure text, or neither yet. */
export interface LoaderCheck {
  inspection: LoaderInspection | null;
  /** The translated failure text, or "". */
  error: string;
}

export const uncheckedLoader: LoaderCheck = Object.freeze({ inspection: null, error: '' });

export type LoaderRowState = 'ok' | 'error' | 'pending';
export type LoaderDiagnosticStatus = FabricStatusWord;

const inspectCommands: Readonly<Record<string, string>> = {
  Fabric: 'nolt_fabric_inspect',
  Quilt: 'nolt_quilt_inspect',
};

function inspectCommandOf(loader: string): string | undefined {
  return Object.hasOwn(inspectCommands, loader) ? inspectCommands[loader] : undefined;
}

/**
 * Inspects the installed Fabric or Quilt loader of a game version. It never rejects: a
 * failure comes back as its text. Other loaders need no inspection and answer at once.
 */
export async function inspectLoader(loader: string, version: string): Promise<LoaderCheck> {
  const command = inspectCommandOf(loader);
  if (command === undefined) return uncheckedLoader;
  try {
    return { inspection: await invokeCommand<LoaderInspection>(command, { game: version }), error: '' };
  } catch (failure) {
    return { inspection: null, error: errorText(failure) };
  }
}

/** The inspection says ready and, for an instance pinned to a Fabric version, names that version. */
export function isLoaderReady(check: LoaderCheck, fabricVersion?: string): boolean {
  const { inspection } = check;
  if (inspection === null || inspection.ready !== true) return false;
  return !fabricVersion || inspection.loader === fabricVersion;
}

export function loaderRowText(loader: string, check: LoaderCheck, fabricVersion?: string): string {
  const { inspection } = check;
  if (fabricVersion && !isLoaderReady(check, fabricVersion)) {
    const available = inspection?.loader
      ? translate(' · Dostępny: ') + inspection.loader
      : translate(' · dokładna wersja nie została jeszcze przygotowana.');
    return translate('Paczka wymaga Fabric ') + fabricVersion + available;
  }
  if (loader === 'Vanilla') return translate('Vanilla nie wymaga modloadera');
  if (inspectCommandOf(loader) === undefined) return loader + translate(' — instalacja nie została jeszcze wdrożona.');
  if (inspection) return `${loader} ${inspection.loader} · ${errorText(inspection.message)}`;
  if (check.error !== '') return check.error;
  return `${loader} — ${translate('Do sprawdzenia')}`;
}

export function loaderRowState(loader: string, check: LoaderCheck, fabricVersion?: string): LoaderRowState {
  if (loader === 'Vanilla' || isLoaderReady(check, fabricVersion)) return 'ok';
  // A ready loader of another version than the pinned one is still to be prepared, not broken.
  if (check.error !== '' || (check.inspection !== null && check.inspection.ready !== true)) return 'error';
  return 'pending';
}

/** The loader's entry (`fabricStatus`) in the readiness diagnostics report. */
export function loaderDiagnosticStatus(loader: string, check: LoaderCheck, fabricVersion?: string): LoaderDiagnosticStatus {
  const { inspection } = check;
  const outcome: LoaderInspectionOutcome =
    inspection !== null
      ? { kind: 'answered', ready: inspection.ready, loader: inspection.loader }
      : check.error !== ''
        ? { kind: 'failed' }
        : { kind: 'unchecked' };
  return loaderStatusWord(loader, fabricVersion, outcome);
}

const marks: Readonly<Record<LoaderRowState, string>> = { ok: '✓', error: '!', pending: '·' };

export interface LoaderReadinessRowProps {
  version: string;
  loader: string;
  /** The Fabric version a modpack instance is pinned to. */
  fabricVersion?: string;
  check: LoaderCheck;
  /** Opens the manual-install page with this game version chosen. */
  openManualInstall: (version: string) => void;
  /** Shows a failure in the dialog's error line. */
  onError: (text: string) => void;
}

export function LoaderReadinessRow({ version, loader, fabricVersion, check, openManualInstall, onError }: LoaderReadinessRowProps) {
  const { busy: submitting, run: startSubmit } = useSingleFlight();
  const state = loaderRowState(loader, check, fabricVersion);

  const prepareQuilt = () =>
    startSubmit(async () => {
      try {
        await invokeCommand('nolt_queue_submit', { kind: 'game-quilt', version });
        openManualInstall(version);
      } catch (failure) {
        onError(errorText(failure));
      }
    });

  let action = null;
  if (isSupportedGameVersion(version) && loader === 'Quilt') {
    action = (
      <button type="button" className="ghost small" disabled={submitting} onClick={() => void prepareQuilt()}>
        {translate('Przygotuj Quilt')}
      </button>
    );
  } else if (isSupportedGameVersion(version) && loader === 'Fabric') {
    // The loader's name reads the same in every language.
    action = (
      <button type="button" className="ghost small" onClick={() => openManualInstall(version)}>
        Fabric
      </button>
    );
  }

  return (
    <div className={`launch-row ${state}`}>
      <span className={`launch-indicator ${state}`} aria-hidden="true">
        {marks[state]}
      </span>
      <div>
        {/* The same word in both languages. */}
        <strong>Modloader</strong>
        <small>{loaderRowText(loader, check, fabricVersion)}</small>
      </div>
      {action}
    </div>
  );
}
