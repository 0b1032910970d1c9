// The launch readiness dialog: it checks the game files and the managed Java (one
// preflight), the mod loader and the account, shows each as a row with its way to
// prepare it, and can start the game.

import { useRef, useState, type ReactNode } from 'react';
import { LoaderReadinessRow, inspectLoader, isLoaderReady, uncheckedLoader, type LoaderCheck } from '../downloads/LoaderReadinessRow';
import { javaMajorToQueueVersion } from '../downloads/queue';
import { downloadDiagnosticsReport, preflightDiagnosticsInput, type LoaderInspectionOutcome } from '../settings/diagnostics';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { errorText, invokeCommand } from '../shared/invoke';
import type { StoredProfile } from '../shared/store';
import { translate } from '../shared/translate';
import { isGameBusy, type GameStatus } from '../shell/records';
import type { DialogBodyProps } from '../shell/viewProps';
import { InstanceFolderView } from './InstanceFolderView';
import { canUseAccount, consentsToMods, launchableLoaders, requestLaunch } from './playInstance';

/** `nolt_preflight`: the game-file check and the managed Java the version needs. */
export interface GameCheckReply {
  version: string;
  expected: number;
  verified: number;
  missing: number;
  invalid: number;
  bytesVerified: number;
  javaMajor: number | null;
  issues: string[];
}

export interface PreflightReply {
  game: GameCheckReply | null;
  gameError: string | null;
  javaVersion: string | null;
  javaError: string | null;
}

type RowState = 'ok' | 'error' | 'pending';
// The dictionary has no English for this line, so it reads the same in both languages.
const signInHint = 'Zaloguj się na konto posiadające Minecraft Java Edition.';
const marks: Readonly<Record<RowState, string>> = { ok: '✓', error: '!', pending: '·' };

export function gameFilesReady(game: GameCheckReply | null | undefined): boolean {
  return !!game && game.expected > 0 && game.verified === game.expected && game.missing === 0 && game.invalid === 0;
}

/** Seconds with two decimals: 1234 ms reads "1.23 s". */
export function preparationText(ms: number): string {
  return `${(ms / 1000).toFixed(2)} s`;
}

/** The dialog's line about this instance's game, or "" when the game state is another's. */
export function gameStateLine(status: GameStatus | null, id: string): string {
  if (!status || status.instance !== id) return '';
  if (status.state === 'running') {
    const prepared = typeof status.preparationMs === 'number' ? ` ${preparationText(status.preparationMs)}` : '';
    return translate('Proces Minecraft został uruchomiony.') + prepared;
  }
  if (status.state === 'exited') return translate('Minecraft został zamknięty.');
  if (status.state === 'error') {
    const code = typeof status.exitCode === 'number' ? ` ${String(status.exitCode)}` : '';
    return translate('Proces Minecraft zakończył się błędem.') + code;
  }
  return '';
}

function outcomeOf(check: LoaderCheck): LoaderInspectionOutcome {
  if (check.inspection !== null) return { kind: 'answered', ready: check.inspection.ready, loader: check.inspection.loader };
  return check.error !== '' ? { kind: 'failed' } : { kind: 'unchecked' };
}

interface RowProps {
  state: RowState;
  title: string;
  description: string;
  action?: ReactNode;
  children?: ReactNode;
}

function CheckRow({ state, title, description, action, children }: RowProps) {
  return (
    <div className={`launch-row ${state}`}>
      <span className={`launch-indicator ${state}`} aria-hidden="true">
        {marks[state]}
      </span>
      <div>
        <strong>{title}</strong>
        <small>{description}</small>
        {children}
      </div>
      {action}
    </div>
  );
}

export function LaunchReadiness(props: DialogBodyProps) {
  const profile = props.profile as StoredProfile;
  const { gameStatus, accountStatus, readinessActions } = props;
  const [preflight, setPreflight] = useState<PreflightReply | null>(null);
  const [loaderCheck, setLoaderCheck] = useState<LoaderCheck>(uncheckedLoader);
  const [checking, setChecking] = useState(false);
  const [launching, setLaunching] = useState(false);
  const [error, setError] = useState('');
  const [checked, setChecked] = useState(false);
  const run = useRef(0);

  const supported = isSupportedGameVersion(profile.version);
  const knownLoader = launchableLoaders.includes(profile.loader);
  const busy = isGameBusy(gameStatus);
  const game = preflight?.game ?? null;
  const filesReady = gameFilesReady(game);
  const javaReady = typeof preflight?.javaVersion === 'string';
  const loaderReady = profile.loader === 'Vanilla' || isLoaderReady(loaderCheck, profile.fabricVersion);

  const check = async () => {
    const mine = ++run.current;
    setChecking(true);
    setPreflight(null);
    setLoaderCheck(uncheckedLoader);
    setError('');
    const files = invokeCommand<PreflightReply>('nolt_preflight', { version: profile.version }).then(
      (reply) => {
        if (run.current === mine) setPreflight(reply);
      },
      (failure: unknown) => {
        if (run.current === mine) setError(errorText(failure));
      },
    );
    const loader = inspectLoader(profile.loader, profile.version).then((outcome) => {
      if (run.current === mine) setLoaderCheck(outcome);
    });
    await Promise.all([files, loader]);
    if (run.current === mine) {
      setChecking(false);
      setChecked(true);
    }
  };

  const launch = async () => {
    if (!consentsToMods(profile)) return;
    setLaunching(true);
    setError('');
    try {
      props.handleGameStatus(await requestLaunch(profile));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setLaunching(false);
    }
  };

  const prepareJava = async (version: string) => {
    try {
      await invokeCommand('nolt_queue_submit', { kind: 'java', version });
      readinessActions.java();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const exportReport = () => {
    try {
      downloadDiagnosticsReport(preflightDiagnosticsInput(preflight, profile.loader, profile.fabricVersion, outcomeOf(loaderCheck)));
    } catch {
      setError(translate('Nie udało się przygotować eksportu.'));
    }
  };

  let filesText = translate('Do sprawdzenia');
  if (game) {
    filesText =
      String(game.verified) +
      ' / ' +
      String(game.expected) +
      translate(' zweryfikowanych plików · ') +
      String(game.missing) +
      translate(' braków · ') +
      String(game.invalid) +
      translate(' niezgodności');
  } else if (preflight?.gameError) filesText = errorText(preflight.gameError);
  else if (!supported) filesText = translate('Wersja poza zakresem 1.20.x / 1.21.x');
  else if (checking) filesText = translate('Sprawdzanie plików według katalogu Mojang…');
  const filesState: RowState = filesReady ? 'ok' : preflight || !supported ? 'error' : 'pending';

  let javaText = translate('Do sprawdzenia');
  if (javaReady) javaText = 'Java ' + String(preflight?.javaVersion) + translate(' — test java -version poprawny');
  else if (preflight?.javaError) javaText = errorText(preflight.javaError);
  else if (checking) javaText = translate('Sprawdzanie środowiska…');
  const javaState: RowState = javaReady ? 'ok' : preflight ? 'error' : 'pending';
  const javaQueueVersion = typeof game?.javaMajor === 'number' ? javaMajorToQueueVersion(game.javaMajor) : null;

  const accountReady = accountStatus?.signedIn === true;
  const stateLine = gameStateLine(gameStatus, profile.id);
  const launchLabel =
    launching || gameStatus?.state === 'checking'
      ? translate('Przygotowywanie gry…')
      : gameStatus?.state === 'running'
        ? translate('Minecraft działa')
        : translate('Uruchom grę');
  const launchDisabled =
    checking ||
    launching ||
    busy ||
    gameStatus === null ||
    !canUseAccount(accountStatus) ||
    accountStatus?.busy === true ||
    !knownLoader ||
    !supported;

  return (
    <div className="launch-readiness">
      <div className="readiness-head">
        <div>
          <b>{profile.name}</b>
          <p className="muted">{`Minecraft ${profile.version} · ${profile.loader} · ${String(profile.ram)} GB RAM`}</p>
        </div>
        <span className="tag">{translate('Plan uruchomienia')}</span>
      </div>
      <InstanceFolderView profile={{ id: profile.id, name: profile.name, version: profile.version, loader: profile.loader, ram: profile.ram }} />
      <p className="muted">
        {translate('Sprawdź lokalne pliki, Javę i wymagania instancji. Kontrola nie instaluje gry ani nie uruchamia Minecrafta.')}
      </p>
      <div className="launch-rows">
        <CheckRow
          state={filesState}
          title={translate('Pliki Minecraft Vanilla')}
          description={filesText}
          action={
            supported ? (
              <button type="button" className="ghost small" onClick={() => readinessActions.download(profile)}>
                {translate('Pobieranie')}
              </button>
            ) : undefined
          }
        >
          {game && game.issues.length > 0 && (
            <div className="readiness-issues">
              <small>{translate('Przykładowe niezgodne pliki')}</small>
              {game.issues.map((issue) => (
                <code key={issue}>{issue}</code>
              ))}
            </div>
          )}
        </CheckRow>
        <CheckRow
          state={javaState}
          title={typeof game?.javaMajor === 'number' ? 'Java ' + String(game.javaMajor) : '—'}
          description={javaText}
          action={
            !javaReady && javaQueueVersion !== null ? (
              <button type="button" className="ghost small" onClick={() => void prepareJava(javaQueueVersion)}>
                {translate('Przygotuj wymaganą Javę')}
              </button>
            ) : (
              <button type="button" className="ghost small" onClick={readinessActions.java}>
                Java
              </button>
            )
          }
        />
        <LoaderReadinessRow
          version={profile.version}
          loader={profile.loader}
          fabricVersion={profile.fabricVersion}
          check={loaderCheck}
          openManualInstall={(version) => readinessActions.download({ version })}
          onError={setError}
        />
        <CheckRow
          state={accountReady ? 'ok' : 'pending'}
          title={translate('Konto Microsoft')}
          description={accountReady && accountStatus?.name ? accountStatus.name : signInHint}
          action={
            <button type="button" className="ghost small" onClick={readinessActions.account}>
              {translate('Profil')}
            </button>
          }
        />
      </div>
      {error !== '' && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {checked && filesReady && javaReady && loaderReady && <p className="muted">{translate('Pliki i Java gotowe.')}</p>}
      {!knownLoader && <p className="muted">{translate('Start obsługuje Vanilla, Fabric i Quilt 1.20.x / 1.21.x.')}</p>}
      {stateLine !== '' && <p className="readiness-game-state">{stateLine}</p>}
      <div className="modal-actions">
        {(checked || error !== '') && (
          <button type="button" className="ghost" onClick={exportReport}>
            {translate('Pobierz raport diagnostyczny')}
          </button>
        )}
        <button type="button" className="ghost" disabled={checking || launching || busy} onClick={() => void check()}>
          {checking ? translate('Sprawdzanie…') : translate('Sprawdź gotowość')}
        </button>
        <button type="button" className="primary" disabled={launchDisabled} onClick={() => void launch()}>
          {launchLabel}
        </button>
      </div>
    </div>
  );
}
