// The world backups of one instance: the list with its verified and failed marks,
// create, verify, recover into a new instance and the backups folder. Every step is
// one native command; a create or a recovery needs the tick that the game is closed.

import { useCallback, useEffect, useRef, useState } from 'react';
import { Fold } from '../shared/Fold';
import { formatSize } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import type { PageViewProps } from '../shell/viewProps';

/** One backup as `nolt_world_backup_list` and `_create` describe it. */
export interface BackupSummary {
  id: string;
  createdMs: number;
  version: string;
  loader: string;
  files: number;
  bytes: number;
}

interface BackupList {
  backups: BackupSummary[];
  incomplete: number;
}

export interface BackupInstance {
  id: string;
  name: string;
  version: string;
  loader: string;
}

type ActionKind = 'list' | 'open' | 'create' | 'verify' | 'recover';
interface Action {
  kind: ActionKind;
  backup?: string;
}

export interface WorldBackupsPanelProps {
  instances: readonly BackupInstance[];
  onRecovered: (profile: CoreProfile) => void;
  invoke?: typeof invokeCommand;
}

function workingLine(kind: ActionKind): string {
  if (kind === 'create') return translate('Kopiowanie i sprawdzanie SHA-256. Nie zamykaj launchera.');
  if (kind === 'recover') return translate('Odzyskiwanie i ponowna weryfikacja plików…');
  if (kind === 'verify') return translate('Sprawdzanie zawartości kopii…');
  return translate('Odczyt katalogu kopii…');
}

function countLine(count: number): string {
  return count === 1 ? translate('1 kopia') : String(count) + translate(' kopii');
}

function without(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  next.delete(id);
  return next;
}

function InstanceBackups({ instance, onRecovered, invoke }: { instance: BackupInstance; onRecovered: WorldBackupsPanelProps['onRecovered']; invoke: typeof invokeCommand }) {
  const [list, setList] = useState<BackupList | null>(null);
  const [action, setAction] = useState<Action | null>(null);
  const [closed, setClosed] = useState(false);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const [verified, setVerified] = useState<ReadonlySet<string>>(new Set());
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());
  const [verificationError, setVerificationError] = useState(false);
  const [recovering, setRecovering] = useState<BackupSummary | null>(null);
  // The running action, read synchronously so a second click while one runs is ignored.
  const running = useRef(false);

  const run = useCallback(
    async (next: Action, body: () => Promise<void>) => {
      if (running.current) return;
      running.current = true;
      setAction(next);
      setError('');
      setSuccess('');
      setVerificationError(false);
      try {
        await body();
      } catch (failure) {
        setError(errorText(failure));
      } finally {
        running.current = false;
        setAction(null);
      }
    },
    [],
  );

  const readList = useCallback(async () => {
    setList(await invoke<BackupList>('nolt_world_backup_list', { id: instance.id }));
  }, [invoke, instance.id]);

  const refresh = useCallback(() => {
    void run({ kind: 'list' }, async () => {
      setVerified(new Set());
      setFailed(new Set());
      await readList();
    });
  }, [run, readList]);

  useEffect(() => {
    void run({ kind: 'list' }, readList);
  }, [run, readList]);

  const create = () =>
    run({ kind: 'create' }, async () => {
      const made = await invoke<BackupSummary | null>('nolt_world_backup_create', { id: instance.id });
      if (made === null) {
        setSuccess(translate('Folder zapisów jest pusty. Nie utworzono kopii.'));
      } else {
        setVerified((current) => new Set(current).add(made.id));
        setSuccess(
          translate('Utworzono i zweryfikowano kopię ') + String(made.files) + translate(' plików. Oryginalne światy pozostały bez zmian.'),
        );
      }
      setClosed(false);
      await readList();
    });

  const verify = (backup: BackupSummary) =>
    run({ kind: 'verify', backup: backup.id }, async () => {
      setVerified((current) => without(current, backup.id));
      setFailed((current) => without(current, backup.id));
      try {
        await invoke('nolt_world_backup_verify', { id: instance.id, backup: backup.id });
      } catch (failure) {
        setFailed((current) => new Set(current).add(backup.id));
        setVerificationError(true);
        throw failure;
      }
      setVerified((current) => new Set(current).add(backup.id));
      setSuccess(translate('Zawartość kopii jest zgodna z zapisanym manifestem SHA-256.'));
    });

  const recover = (backup: BackupSummary) =>
    run({ kind: 'recover', backup: backup.id }, async () => {
      const profile = await invoke<CoreProfile>('nolt_world_backup_recover', { id: instance.id, backup: backup.id });
      onRecovered(profile);
      setRecovering(null);
      setClosed(false);
      setVerified((current) => new Set(current).add(backup.id));
      setSuccess(translate('Utworzono nową instancję: ') + profile.name + translate('. Oryginał i kopia pozostały bez zmian.'));
    });

  const open = () =>
    run({ kind: 'open' }, async () => {
      await invoke('nolt_world_backup_open', { id: instance.id });
    });

  const busy = action !== null;
  const backups = list?.backups ?? [];
  return (
    <div className="world-backups-body">
      <div className="row-actions world-backups-toolbar">
        <label className="check">
          <input type="checkbox" checked={closed} disabled={busy} onChange={(event) => setClosed(event.target.checked)} />
          {translate('Minecraft jest zamknięty.')}
        </label>
        <button type="button" className="ghost" disabled={busy} onClick={() => void open()}>
          {translate('Otwórz katalog kopii')}
        </button>
        <button type="button" className="ghost" disabled={busy} onClick={refresh}>
          {translate('Odśwież')}
        </button>
        <button type="button" className="primary" disabled={busy || !closed} onClick={() => void create()}>
          {translate('Utwórz kopię')}
        </button>
      </div>
      {action && (
        <p className="muted" role="status">
          {workingLine(action.kind)}
        </p>
      )}
      {success && (
        <p className="metadata-success" role="status">
          {success}
        </p>
      )}
      {error && (
        <div className="notice-caution world-backups-error" role="alert">
          <b>{translate('Nie udało się zakończyć operacji kopii zapasowej.')}</b>
          <p>
            {verificationError
              ? translate(
                  'Nie używaj niezweryfikowanej kopii do przywracania świata. Pliki mogły się zmienić lub wystąpił błąd odczytu. Weryfikacja nie zmienia oryginalnego świata.',
                )
              : translate('Sprawdź, czy gra jest zamknięta, katalog jest dostępny i na dysku jest wolne miejsce.')}
          </p>
          <Fold title={translate('Szczegóły techniczne')}>
            <code>{error}</code>
          </Fold>
        </div>
      )}
      <div className="panel-head">
        <h3>{translate('Zapisane kopie')}</h3>
        {list && <span className="tag">{countLine(backups.length)}</span>}
      </div>
      {list && backups.length === 0 && <p className="muted">{translate('Nie ma jeszcze ukończonych kopii tej instancji.')}</p>}
      {backups.length > 0 && (
        <ul className="world-backup-list">
          {backups.map((backup) => {
            const isFailed = failed.has(backup.id);
            const isVerified = !isFailed && verified.has(backup.id);
            return (
              <li key={backup.id} className={isFailed ? 'world-backup-row failed' : 'world-backup-row'} data-backup={backup.id}>
                <span className="world-backup-mark" aria-hidden="true">
                  {isFailed ? '!' : isVerified ? '✓' : '▣'}
                </span>
                <div className="world-backup-text">
                  <b>{new Date(backup.createdMs).toLocaleString()}</b>
                  <span>
                    {backup.version} · {backup.loader} · {String(backup.files)}
                    {translate(' plików · ')}
                    {formatSize(backup.bytes)}
                  </span>
                  <small className="muted">{backup.id}</small>
                </div>
                <span className={isFailed ? 'tag error' : 'tag'}>
                  {isFailed ? translate('Weryfikacja nieudana') : isVerified ? translate('Sprawdzono teraz') : translate('Zapisana')}
                </span>
                <div className="row-actions">
                  <button type="button" className="ghost small" disabled={busy} onClick={() => void verify(backup)}>
                    {translate('Zweryfikuj')}
                  </button>
                  <button type="button" className="ghost small" disabled={busy || isFailed} onClick={() => setRecovering(backup)}>
                    {translate('Odzyskaj do nowej instancji')}
                  </button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {list && list.incomplete > 0 && (
        <p className="notice-caution">
          {translate('Niekompletne lub nieobsługiwane wpisy:')} {String(list.incomplete)}
          {translate('. Nie są pokazywane jako gotowe kopie. NOLT nie usuwa ich automatycznie.')}
        </p>
      )}
      {recovering && (
        <div className="world-backup-recovery" role="dialog" aria-label={translate('Odzyskiwanie świata')}>
          <h3>{translate('Odzyskiwanie świata')}</h3>
          <p>
            {translate(
              'Zostanie utworzona osobna instancja z wersją gry i modloaderem z kopii. Mody, ustawienia i pliki gry nie są przywracane. Oryginał nie zostanie nadpisany.',
            )}
          </p>
          <p className="muted">
            {new Date(recovering.createdMs).toLocaleString()} · {formatSize(recovering.bytes)}
          </p>
          {!closed && <p className="muted">{translate('Potwierdź powyżej, że Minecraft jest zamknięty.')}</p>}
          <div className="row-actions">
            <button type="button" className="ghost" disabled={busy} onClick={() => setRecovering(null)}>
              {translate('Anuluj')}
            </button>
            <button type="button" className="primary" disabled={busy || !closed} onClick={() => void recover(recovering)}>
              {translate('Zweryfikuj i odzyskaj')}
            </button>
          </div>
        </div>
      )}
      <Fold title={translate('Jak odzyskać świat?')}>
        <p>
          {translate(
            'Użyj opcji odzyskiwania do nowej instancji. NOLT sprawdzi kopię przed i po kopiowaniu. Nie zastępuj jedynego oryginału. Możesz też odzyskać pliki ręcznie z folderu kopii.',
          )}
        </p>
      </Fold>
      <p className="muted small">
        {translate(
          'Kopie lokalne, bez chmury. Limit jednej kopii: 10 GiB oraz 50 000 plików i katalogów. Przechowuj ważne światy również na innym dysku. Suma kontrolna potwierdza zgodność plików, nie ich bezpieczeństwo ani grywalność.',
        )}
      </p>
    </div>
  );
}

export function WorldBackupsPanel({ instances, onRecovered, invoke = invokeCommand }: WorldBackupsPanelProps) {
  const [chosen, setChosen] = useState(instances[0]?.id ?? '');
  const instance = instances.find((entry) => entry.id === chosen) ?? instances[0];
  return (
    <section className="panel world-backups">
      <h2>{translate('Kopie zapasowe światów')}</h2>
      {instance === undefined ? (
        <p className="muted">{translate('Utwórz instancję, aby zarządzać kopiami jej światów.')}</p>
      ) : (
        <>
          {instances.length > 1 && (
            <label className="field">
              <span>{translate('Instancja')}</span>
              <select aria-label={translate('Instancja kopii zapasowej')} value={instance.id} onChange={(event) => setChosen(event.target.value)}>
                {instances.map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {entry.name} · {entry.version} ({entry.loader})
                  </option>
                ))}
              </select>
            </label>
          )}
          <p className="muted">
            {translate('Zachowaj kopię folderu saves przed zmianą wersji lub modów. NOLT nie nadpisuje ani nie usuwa aktywnych światów.')}
          </p>
          <InstanceBackups key={instance.id} instance={instance} onRecovered={onRecovered} invoke={invoke} />
        </>
      )}
    </section>
  );
}

/** The page "backups": the panel for the instance being viewed. */
export function InstanceBackupsPage(props: PageViewProps) {
  const profile = props.selectedProfile;
  return <WorldBackupsPanel instances={profile ? [profile] : []} onRecovered={props.onBackupRecovered} />;
}
