// The detail dialog of one mod: the project, its installable versions, the install plan
// with the required dependencies and the install of the approved plan. One action runs
// at a time; while it runs the dialog cannot be closed.

import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { createPortal } from 'react-dom';
import { Fold } from '../shared/Fold';
import { formatCompactNumber, formatDate, formatMiBFine } from '../shared/formatters';
import { invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import { categoryLabels, loaderName, type InstalledModFile, type ModPlan, type ModVersionEntry, type SearchHit } from './modrinthRecords';
import { useDialogAction } from './useDialogAction';

export type ModAction = 'versions' | 'plan' | 'install' | null;

export interface ModDetailDialogProps {
  hit: SearchHit;
  profile: CoreProfile;
  action: ModAction;
  setAction: Dispatch<SetStateAction<ModAction>>;
  invoke: typeof invokeCommand;
  /** Marks the listed hits of these projects as installed. */
  onInstalled: (projectIds: readonly string[]) => void;
  openOwnFiles: () => void;
  onClose: () => void;
}

export function ModDetailDialog({ hit, profile, action, setAction, invoke, onInstalled, openOwnFiles, onClose }: ModDetailDialogProps) {
  const [versions, setVersions] = useState<ModVersionEntry[] | null>(null);
  const [chosen, setChosen] = useState('');
  const [plan, setPlan] = useState<ModPlan | null>(null);
  const [acknowledged, setAcknowledged] = useState(false);
  const [installed, setInstalled] = useState<InstalledModFile[] | null>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const { error, setError, close, perform } = useDialogAction<Exclude<ModAction, null>>({ closeButton, onClose, setAction });
  const planBox = useRef<HTMLDivElement>(null);
  const busy = action !== null;

  const loadVersions = () =>
    perform(
      'versions',
      () => invoke<ModVersionEntry[]>('nolt_modrinth_versions', { instance: profile.id, projectId: hit.projectId }),
      (list) => {
        setVersions(list);
        setChosen(list[0]?.id ?? '');
      },
    );

  const makePlan = () =>
    perform(
      'plan',
      () => invoke<ModPlan>('nolt_modrinth_plan', { instance: profile.id, projectId: hit.projectId, versionId: chosen }),
      (next) => {
        setPlan(next);
        setAcknowledged(false);
      },
    );

  const install = (current: ModPlan) =>
    perform(
      'install',
      () =>
        invoke<InstalledModFile[]>('nolt_modrinth_install_plan', {
          instance: profile.id,
          projectId: hit.projectId,
          versionId: chosen,
          approved: current.items.map((item) => item.id),
          ackConflicts: acknowledged,
        }),
      (files) => {
        setInstalled(files);
        onInstalled(current.items.map((item) => item.projectId));
      },
    );

  useEffect(() => {
    // Opening lists the versions; the guard keeps a second mount of the effect from asking twice.
    if (versions === null) void loadVersions();
  }, []);

  useEffect(() => {
    if (plan) planBox.current?.scrollIntoView?.({ block: 'nearest' });
  }, [plan]);

  const choose = (id: string) => {
    if (busy || installed) return;
    setChosen(id);
    setPlan(null);
    setAcknowledged(false);
    setError('');
  };

  const version = versions?.find((entry) => entry.id === chosen) ?? null;
  const reused = installed?.filter((file) => file.reused).length ?? 0;
  const footerText = installed
    ? translate('Instalacja zakończona')
    : plan
      ? plan.items.length + translate(' plików · ') + formatMiBFine(plan.downloadBytes) + translate(' do pobrania')
      : profile.name + ' · ' + profile.version + ' / ' + profile.loader;

  return createPortal(
    <div className="mod-detail-backdrop" onClick={close}>
      <div
        className="mod-detail-modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="mod-detail-title"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="panel-head mod-detail-header">
          <div>
            <h2 id="mod-detail-title">{hit.title}</h2>
            <p className="muted">
              {hit.author + ' · ' + formatCompactNumber(hit.downloads) + ' ' + translate('pobrań ·') + ' ' + formatCompactNumber(hit.follows) + ' ' + translate('obserwujących')}
            </p>
          </div>
          <button
            ref={closeButton}
            type="button"
            className="icon-button"
            aria-label={translate('Zamknij szczegóły')}
            title={translate('Zamknij szczegóły')}
            // Not disabled while an action runs, so it can hold the focus; it closes nothing then.
            aria-disabled={busy}
            onClick={close}
          >
            ×
          </button>
        </div>
        <div className="mod-detail-body">
          <div className="mod-market-tags">
            {hit.loaders.map((value) => (
              <span key={value} className="tag">
                {loaderName(value)}
              </span>
            ))}
            {hit.categories.map((value) => (
              <span key={value} className="tag">
                {categoryLabels[value] ? translate(categoryLabels[value]) : value}
              </span>
            ))}
          </div>
          <p>{hit.description}</p>
          {hit.localState === 'disabled' && (
            <p className="mod-notice">{translate('Ten mod jest wyłączony w tej instancji. Możesz włączyć go w zakładce Moje mody.')}</p>
          )}
          <Fold title={translate('Obsługiwane wersje projektu (') + hit.gameVersions.length + ')'}>
            <p className="muted">{translate('Wersje wszystkich wydań projektu; nie każda wersja działa z każdym modloaderem.')}</p>
            <div className="mod-market-tags">
              {hit.loaders.map((value) => (
                <span key={value} className="tag">
                  {loaderName(value)}
                </span>
              ))}
            </div>
            <div className="mod-market-tags mod-game-versions">
              {hit.gameVersions.map((value) => (
                <span key={value} className={value === profile.version ? 'tag current' : 'tag'} aria-current={value === profile.version || undefined}>
                  {value}
                </span>
              ))}
            </div>
          </Fold>

          <h3>{translate('Stabilne wydania · Minecraft') + ' ' + profile.version + ' / ' + profile.loader}</h3>
          {action === 'versions' && <p className="muted">{translate('Pobieranie zgodnych wydań…')}</p>}
          {versions !== null && versions.length === 0 && <p className="muted">{translate('Nie znaleziono obsługiwanej stabilnej wersji JAR.')}</p>}
          {versions !== null && versions.length > 0 && (
            <div className="mod-versions" role="radiogroup" aria-label={translate('Wybierz wydanie moda')}>
              {versions.map((entry, index) => (
                <label key={entry.id} className={entry.id === chosen ? 'mod-version chosen' : 'mod-version'}>
                  <input
                    type="radio"
                    name="mod-version"
                    value={entry.id}
                    checked={entry.id === chosen}
                    disabled={busy || installed !== null}
                    onChange={() => choose(entry.id)}
                  />
                  <span className="mod-version-text">
                    <b>{entry.number}</b>
                    <small>
                      {formatDate(entry.published) + ' · ' + formatMiBFine(entry.bytes)}
                      {entry.required > 0 && ' · ' + entry.required + translate(' zależn.')}
                    </small>
                  </span>
                  <span className="tag">{index === 0 ? translate('Najnowsze') : translate('Stabilne')}</span>
                </label>
              ))}
            </div>
          )}
          {version && (
            <div className="mod-file">
              <span className="tag">JAR</span>
              <b className="file-name">{version.filename}</b>
              <small>{formatMiBFine(version.bytes) + ' · SHA-512 · ' + profile.version + ' / ' + profile.loader}</small>
            </div>
          )}

          {!plan && (
            <div className="row-actions">
              <button type="button" className="primary" disabled={busy || version === null} onClick={() => void makePlan()}>
                {action === 'plan' ? translate('Sprawdzanie…') : translate('Przygotuj instalację')}
              </button>
            </div>
          )}
          {action === 'plan' && <p className="muted">{translate('Sprawdzanie wymaganych zależności i plików na dysku…')}</p>}

          {plan && (
            <div className="mod-plan" ref={planBox}>
              <h3>
                {translate('Plan instalacji')} <span className="muted">{plan.items.length + ' ' + translate('plików')}</span>
              </h3>
              <ul>
                {plan.items.map((item) => (
                  <li key={item.id} className="mod-plan-item">
                    <div>
                      <b>{item.title}</b>
                      <small>
                        {item.number + ' · ' + (item.projectId === hit.projectId ? translate('Wybrany mod') : translate('Wymagana zależność'))}
                      </small>
                    </div>
                    <span className="tag">{item.reused ? translate('Na dysku') : formatMiBFine(item.bytes)}</span>
                  </li>
                ))}
              </ul>
              <p className="muted">
                {translate('Do pobrania:') + ' ' + formatMiBFine(plan.downloadBytes) + translate('. Istniejące poprawne pliki nie będą pobierane ponownie.')}
              </p>
              {plan.incompatible > 0 && (
                <label className="notice-caution mod-ack">
                  <input
                    type="checkbox"
                    checked={acknowledged}
                    disabled={busy || installed !== null}
                    onChange={(event) => setAcknowledged(event.target.checked)}
                  />
                  <span>
                    <b>{plan.incompatible + ' ' + translate('deklaracji potencjalnej niezgodności')}</b>{' '}
                    {translate('Plan sprawdza konflikty między dobranymi modami, ale nie wszystkie mody zainstalowane ręcznie. Rozumiem.')}
                  </span>
                </label>
              )}
              {installed && (
                <div className="metadata-success mod-installed" role="status">
                  <b>{translate('Gotowe! Zweryfikowano') + ' ' + installed.length + ' ' + translate('plików.')}</b>
                  <span>{installed.length - reused + ' ' + translate('pobrano ·') + ' ' + reused + ' ' + translate('już na dysku')}</span>
                </div>
              )}
            </div>
          )}

          {error !== '' && (
            <div className="warning mod-action-error" role="alert">
              <span>{error}</span>
              {plan && !installed && (
                <button type="button" className="ghost small" disabled={busy} onClick={() => void makePlan()}>
                  {translate('Sprawdź plan ponownie')}
                </button>
              )}
            </div>
          )}
        </div>
        <div className="mod-detail-footer">
          <div>
            <b>{footerText}</b>
            <small className="muted">{translate('Instaluj zaufane mody. SHA-512 sprawdza zgodność pliku, nie bezpieczeństwo jego kodu.')}</small>
          </div>
          <div className="row-actions">
            <button type="button" className="ghost" disabled={busy} onClick={close}>
              {translate('Zamknij')}
            </button>
            {installed ? (
              <button
                type="button"
                className="primary"
                onClick={() => {
                  onClose();
                  openOwnFiles();
                }}
              >
                {translate('Moje mody')}
              </button>
            ) : (
              plan && (
                <button
                  type="button"
                  className="primary"
                  disabled={busy || (plan.incompatible > 0 && !acknowledged)}
                  onClick={() => void install(plan)}
                >
                  {action === 'install' ? translate('Pobieranie…') : translate('Zainstaluj (') + plan.items.length + ')'}
                </button>
              )
            )}
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
