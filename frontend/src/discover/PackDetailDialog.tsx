// The detail dialog of one modpack: its stable versions, the plan of one eligible
// version with the proposed instance name, and the install as a new instance with its
// progress and cancel. One action (plan or install) runs at a time; while it runs the
// dialog cannot be closed.

import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Fold } from '../shared/Fold';
import { formatCompactNumber, formatDate } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { formatLocale, translate } from '../shared/translate';
import type { PackInstallResult } from '../shell/records';
import { CatalogFailure } from './CatalogResults';
import { loaderName, type SearchHit } from './modrinthRecords';
import {
  isEligiblePackVersion,
  isFreeInstanceName,
  newInstanceId,
  packLoader,
  proposedInstanceName,
  type PackPlan,
  type PackProgress,
  type PackVersion,
} from './packRecords';
import { useDialogAction } from './useDialogAction';

/** How often the install's progress is read while it runs. */
export const packProgressIntervalMs = 500;
const shownGameVersions = 12;

type PackAction = 'plan' | 'install';

export interface PackDetailDialogProps {
  hit: SearchHit;
  /** The browser's game-version filter ("" for all). */
  game: string;
  instanceNames: readonly string[];
  defaultRam: number;
  invoke: typeof invokeCommand;
  onInstalled: (result: PackInstallResult) => void;
  onClose: () => void;
}

/** Bytes as a number of MiB with at most `decimals` decimals, without the unit. */
function mebibytes(bytes: number, decimals: number): string {
  return new Intl.NumberFormat(formatLocale, { maximumFractionDigits: decimals }).format(bytes / 1024 / 1024);
}

/** Reads the progress at once and every 500 ms while `active`, never two reads at a time. */
function usePackProgress(active: boolean, invoke: typeof invokeCommand): PackProgress | null {
  const [progress, setProgress] = useState<PackProgress | null>(null);
  useEffect(() => {
    if (!active) {
      setProgress(null);
      return;
    }
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const read = async () => {
      try {
        const answer = await invoke<PackProgress>('nolt_pack_progress');
        if (live && answer.state === 'running') setProgress(answer);
      } catch {
        // A failed read waits for the next one.
      }
      if (live) timer = setTimeout(() => void read(), packProgressIntervalMs);
    };
    void read();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [active, invoke]);
  return progress;
}

export function PackDetailDialog({ hit, game, instanceNames, defaultRam, invoke, onInstalled, onClose }: PackDetailDialogProps) {
  const [versions, setVersions] = useState<PackVersion[] | null>(null);
  const [versionsError, setVersionsError] = useState('');
  const [loadingVersions, setLoadingVersions] = useState(false);
  const [plannedVersion, setPlannedVersion] = useState('');
  const [plan, setPlan] = useState<PackPlan | null>(null);
  const [name, setName] = useState('');
  const [action, setAction] = useState<PackAction | null>(null);
  const sequence = useRef(0);
  const closeButton = useRef<HTMLButtonElement>(null);
  const { error, setError, close, shown, perform } = useDialogAction<PackAction>({ closeButton, onClose, setAction });
  const progressBox = useRef<HTMLDivElement>(null);
  const busy = action !== null;
  const progress = usePackProgress(action === 'install', invoke);
  useEffect(() => {
    if (action === 'install') progressBox.current?.scrollIntoView?.({ block: 'nearest' });
  }, [action]);

  const loadVersions = async () => {
    const asked = ++sequence.current;
    setLoadingVersions(true);
    setVersionsError('');
    try {
      const list = await invoke<PackVersion[]>('nolt_pack_versions', { projectId: hit.projectId, game, loader: packLoader });
      if (shown.current && asked === sequence.current) setVersions(list);
    } catch (failure) {
      if (shown.current && asked === sequence.current) setVersionsError(errorText(failure));
    } finally {
      if (shown.current && asked === sequence.current) setLoadingVersions(false);
    }
  };

  const makePlan = (version: PackVersion) => {
    setPlannedVersion(version.id);
    setPlan(null);
    return perform(
      'plan',
      () => invoke<PackPlan>('nolt_pack_plan', { projectId: hit.projectId, versionId: version.id }),
      (next) => {
        setPlan(next);
        setName(proposedInstanceName(next.name, instanceNames));
      },
    );
  };

  const install = (current: PackPlan) => {
    const trimmed = name.trim();
    if (trimmed === '' || !isFreeInstanceName(trimmed, instanceNames)) {
      setError(translate('Wpisz unikalną nazwę instancji.'));
      return;
    }
    void perform(
      'install',
      () =>
        invoke<PackInstallResult>('nolt_pack_install', {
          projectId: hit.projectId,
          versionId: plannedVersion,
          archiveSha: current.archiveSha,
          id: newInstanceId(),
          name: trimmed,
          ram: defaultRam,
        }),
      onInstalled,
    );
  };

  useEffect(() => {
    void loadVersions();
  }, []);

  return createPortal(
    <div className="mod-detail-backdrop" onClick={close}>
      <div
        className="mod-detail-modal pack-detail-modal"
        role="dialog"
        aria-modal="true"
        aria-label={translate('Szczegóły paczki ') + hit.title}
        onClick={(event) => event.stopPropagation()}
      >
        <div className="panel-head mod-detail-header">
          <div>
            <h2>{hit.title}</h2>
            <p className="muted">{hit.author + ' · ' + formatCompactNumber(hit.downloads) + ' ' + translate('pobrań')}</p>
            <div className="mod-market-tags">
              {hit.loaders.map((value) => (
                <span key={value} className="tag">
                  {loaderName(value)}
                </span>
              ))}
            </div>
          </div>
          <button
            ref={closeButton}
            type="button"
            className="icon-button"
            aria-label={translate('Zamknij szczegóły')}
            title={translate('Zamknij szczegóły')}
            disabled={busy}
            onClick={close}
          >
            ×
          </button>
        </div>
        <div className="mod-detail-body">
          <h3>{translate('Stabilne wydania')}</h3>
          {loadingVersions && <p className="muted">{translate('Pobieranie wydań…')}</p>}
          {versionsError !== '' && (
            <CatalogFailure text={versionsError} retryLabel={translate('Ponów')} onRetry={() => void loadVersions()} />
          )}
          {versions !== null && versions.length === 0 && <p className="muted">{translate('Brak stabilnych wydań dla wybranych filtrów.')}</p>}
          {versions !== null && versions.length > 0 && (
            <ul className="pack-releases">
              {versions.map((version) => (
                <li key={version.id} className={version.id === plannedVersion ? 'pack-release-row chosen' : 'pack-release-row'}>
                  <div className="pack-release-text">
                    <b>{version.number || version.name}</b>
                    <small>{formatDate(version.published) + ' · ' + mebibytes(version.bytes, 2) + ' ' + translate('MiB (archiwum)')}</small>
                    <div className="mod-market-tags">
                      {version.loaders.map((value) => (
                        <span key={value} className="tag">
                          {loaderName(value)}
                        </span>
                      ))}
                      {version.gameVersions.slice(0, shownGameVersions).map((value) => (
                        <span key={value} className="tag">
                          {value}
                        </span>
                      ))}
                      {version.gameVersions.length > shownGameVersions && (
                        <span className="tag">{'+' + (version.gameVersions.length - shownGameVersions)}</span>
                      )}
                    </div>
                  </div>
                  {isEligiblePackVersion(version) && (
                    <button type="button" className="ghost small" disabled={busy} onClick={() => void makePlan(version)}>
                      {action === 'plan' && version.id === plannedVersion ? translate('Sprawdzanie…') : translate('Przygotuj')}
                    </button>
                  )}
                </li>
              ))}
            </ul>
          )}

          {plan && (
            <div className="mod-plan pack-plan">
              <h3>
                {translate('Plan nowej instancji')} <span className="muted">{plan.required + plan.overrides + ' ' + translate('plików')}</span>
              </h3>
              <div className="mod-market-tags">
                <span className="tag">{'MC ' + plan.game}</span>
                <span className="tag">{'Fabric ' + plan.fabricVersion}</span>
              </div>
              <label className="pack-name-field">
                <span>{translate('Nazwa instancji')}</span>
                <input type="text" value={name} maxLength={48} disabled={busy} onChange={(event) => setName(event.target.value)} />
              </label>
              <p className="muted">
                {mebibytes(plan.downloadBytes, 1) +
                  ' ' +
                  translate('MiB do pobrania ·') +
                  ' ' +
                  plan.overrides +
                  ' ' +
                  translate('plików konfiguracji.')}
              </p>
              {plan.skippedOptional + plan.skippedServer > 0 && (
                <p className="muted">
                  {translate('Pominięto:') +
                    ' ' +
                    plan.skippedOptional +
                    ' ' +
                    translate('opcjonalnych,') +
                    ' ' +
                    plan.skippedServer +
                    ' ' +
                    translate('tylko serwerowych.')}
                </p>
              )}
              <Fold title={translate('Lista plików')}>
                <ul className="pack-files">
                  {plan.files.map((file) => (
                    <li key={file} className="file-name">
                      {file}
                    </li>
                  ))}
                </ul>
              </Fold>
              <p className="mod-notice">
                {translate('Pliki gry i dokładny Fabric Loader nie są jeszcze instalowane przez tę funkcję. Sumy kontrolne weryfikują zgodność plików, nie ich bezpieczeństwo.')}
              </p>
            </div>
          )}

          {action === 'install' && (
            <div className="pack-progress" role="status" ref={progressBox}>
              <span>{progress ? translate(progress.message) : translate('Weryfikowanie archiwum…')}</span>
              <progress value={progress?.done ?? 0} max={Math.max(1, progress?.total ?? 0)} />
              <small>{(progress?.done ?? 0) + ' / ' + (progress?.total ?? 0) + ' ' + translate('plików')}</small>
            </div>
          )}

          {error !== '' && (
            <div className="warning mod-action-error" role="alert">
              <span>{error}</span>
            </div>
          )}
        </div>
        <div className="mod-detail-footer">
          <div>
            <b>{plan ? translate('Nowa instancja · bez nadpisywania') : translate('Wybierz zgodne wydanie')}</b>
            <small className="muted">
              {translate('Przygotowanie paczek Fabric 1.21.x: tylko wymagane pliki z oficjalnego CDN i obsługiwane konfiguracje. Pozostałe paczki można przeglądać.')}
            </small>
          </div>
          <div className="row-actions">
            {action === 'install' ? (
              <button type="button" className="ghost" onClick={() => void invoke('nolt_pack_cancel').catch(() => undefined)}>
                {translate('Anuluj pobieranie')}
              </button>
            ) : (
              <button type="button" className="ghost" disabled={busy} onClick={close}>
                {translate('Zamknij')}
              </button>
            )}
            {plan && (
              <button type="button" className="primary" disabled={busy} onClick={() => install(plan)}>
                {action === 'install' ? translate('Pobieranie…') : translate('Przygotuj paczkę')}
              </button>
            )}
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
