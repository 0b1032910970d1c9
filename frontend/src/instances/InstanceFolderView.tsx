// The panel of one instance's folder: whether it is prepared, its path and shortcuts,
// and optionally its mod files (switched on and off here) and its resource and shader
// packs. It prepares the folder when it opens and then follows it with a light poll.

import { useEffect, useMemo, useRef, useState } from 'react';
import { Fold } from '../shared/Fold';
import { formatMiBFine, formatSize } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { CoreProfile } from '../shell/records';
import { coreProfileOf } from './instanceForm';
import {
  createFolderRunner,
  totalBytes,
  visibleMods,
  visiblePacks,
  type InstanceInfo,
  type ModFilter,
  type ModSort,
  type PackSort,
} from './folderView';

export const folderPollMs = 3500;

type Category = 'resourcepacks' | 'shaderpacks';

export interface InstanceFolderViewProps {
  profile: CoreProfile;
  showMods?: boolean;
  showResources?: boolean;
  initialCategory?: Category;
}

const shortcuts: readonly { kind: string; label: string }[] = [
  { kind: 'mods', label: 'Mody' },
  { kind: 'saves', label: 'Światy' },
  { kind: 'logs', label: 'Logi' },
  { kind: 'config', label: 'Konfiguracja' },
  { kind: 'screenshots', label: 'Zrzuty ekranu' },
];

function Summary({ shown, all, bytes, folders }: { shown: number; all: number; bytes: number; folders?: boolean }) {
  return (
    <p className="local-file-summary">
      {translate('Wyniki')}: {shown} / {all} · {translate('Rozmiar widocznych plików')}: {formatMiBFine(bytes)}
      {folders && ` (${translate('bez zawartości folderów')})`}
    </p>
  );
}

export function InstanceFolderView({ profile, showMods = false, showResources = false, initialCategory = 'resourcepacks' }: InstanceFolderViewProps) {
  const [info, setInfo] = useState<InstanceInfo | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<Category>(initialCategory);
  const [modFilter, setModFilter] = useState<ModFilter>('all');
  const [sort, setSort] = useState<ModSort>('name');
  const held = useRef('');
  const alive = useRef(true);
  const runner = useMemo(
    () =>
      createFolderRunner({
        setBusy: (value) => alive.current && setBusy(value),
        setError: (text) => alive.current && setError(text),
        errorText,
      }),
    [],
  );

  const take = (next: InstanceInfo) => {
    if (!alive.current) return;
    const text = JSON.stringify(next);
    if (text === held.current) return;
    held.current = text;
    setInfo(next);
  };
  const profileRef = useRef(profile);
  profileRef.current = profile;

  const prepare = () =>
    void runner.action(() => invokeCommand<InstanceInfo>('nolt_prepare_instance', { profile: coreProfileOf(profileRef.current) }), take);
  const refresh = () => void runner.action(() => invokeCommand<InstanceInfo>('nolt_instance_info', { id: profileRef.current.id }), take);
  const openFolder = (kind: string) => void runner.action(() => invokeCommand('nolt_open_instance_folder', { id: profile.id, kind }), () => undefined);
  const switchMod = (name: string, enabled: boolean) =>
    void runner.action(() => invokeCommand<InstanceInfo>('nolt_set_mod_enabled', { id: profile.id, name, enabled }), take);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    held.current = '';
    setInfo(null);
    setSearch('');
    prepare();
    // Only a change of instance prepares again.
  }, [profile.id]);

  useEffect(() => {
    const poll = () => {
      if (document.visibilityState !== 'visible') return;
      runner.background(() => invokeCommand<InstanceInfo>('nolt_instance_info', { id: profileRef.current.id }), take);
    };
    const timer = window.setInterval(poll, folderPollMs);
    document.addEventListener('visibilitychange', poll);
    return () => {
      window.clearInterval(timer);
      document.removeEventListener('visibilitychange', poll);
    };
  }, [runner]);

  const prepared = info?.prepared === true;
  const status = busy && info === null ? 'Automatyczne przygotowanie…' : prepared ? 'Folder gotowy' : 'Folder nieprzygotowany';
  const header = (
    <div className="folder-header">
      <h3>{translate('Katalog instancji')}</h3>
      <p>{translate(status)}</p>
      <div className="folder-actions">
        {prepared && (
          <button type="button" className="ghost small" disabled={busy} onClick={() => openFolder('instance')}>
            {translate('Otwórz folder')}
          </button>
        )}
        <button type="button" className="ghost small" disabled={busy} onClick={prepared ? refresh : prepare}>
          {busy ? translate('Sprawdzanie…') : prepared ? translate('Odśwież') : translate('Ponów przygotowanie')}
        </button>
      </div>
      {info && <code className="folder-path">{info.path}</code>}
    </div>
  );

  const mods = info?.mods ?? [];
  const shownMods = visibleMods(mods, search, modFilter, sort);
  const enabledCount = mods.filter((mod) => mod.enabled).length;
  const packs = info?.[category] ?? [];
  const shownPacks = visiblePacks(packs, search, sort === 'size' ? 'size' : 'name');

  return (
    <section className="panel instance-folder">
      {(showMods || showResources) && prepared ? <Fold title={translate('Folder i narzędzia')}>{header}</Fold> : header}
      {!showMods && !showResources && prepared && (
        <div className="folder-shortcuts">
          {shortcuts.map((shortcut) => (
            <button type="button" key={shortcut.kind} className="ghost small" disabled={busy} onClick={() => openFolder(shortcut.kind)}>
              {translate(shortcut.label)}
            </button>
          ))}
        </div>
      )}
      {showMods && (
        <div className="instance-mods">
          <div className="panel-head">
            <h3>{translate('Mody na dysku')}</h3>
            <button type="button" className="ghost small" disabled={busy || !prepared} onClick={() => openFolder('mods')}>
              {translate('Otwórz folder mods')}
            </button>
          </div>
          <p className="muted">
            {enabledCount} {translate('włączonych ·')} {mods.length - enabledCount} {translate('wyłączonych')}
          </p>
          {profile.loader === 'Vanilla' && (
            <p className="mod-notice">{translate('Ten profil jest Vanilla. Żeby korzystać z modów, potrzebny będzie odpowiedni modloader.')}</p>
          )}
          <div className="library-filters">
            <input
              type="search"
              aria-label={translate('Szukaj modów')}
              placeholder={translate('Szukaj pliku…')}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <select aria-label={translate('Stan modów')} value={modFilter} onChange={(event) => setModFilter(event.target.value as ModFilter)}>
              <option value="all">{translate('Wszystkie')}</option>
              <option value="on">{translate('Włączone')}</option>
              <option value="off">{translate('Wyłączone')}</option>
            </select>
            <select aria-label={translate('Sortuj pliki')} value={sort} onChange={(event) => setSort(event.target.value as ModSort)}>
              <option value="name">{'Nazwa'}</option>
              <option value="size">{translate('Największe pliki')}</option>
              <option value="enabled">{translate('Najpierw włączone')}</option>
            </select>
          </div>
          <Summary shown={shownMods.length} all={mods.length} bytes={totalBytes(shownMods)} />
          {shownMods.length > 0 ? (
            <ul className="local-mod-list" aria-busy={busy}>
              {shownMods.map((mod) => (
                <li key={mod.name} className="local-mod">
                  <span className="file-tile">JAR</span>
                  <span className="file-name">{mod.name}</span>
                  <small>
                    {formatSize(mod.bytes)} · {mod.enabled ? translate('Włączony') : translate('Wyłączony')}
                  </small>
                  <button
                    type="button"
                    className="ghost small"
                    disabled={busy || !prepared || !mod.manageable}
                    title={mod.manageable ? undefined : translate('Nazwa pliku nieobsługiwana')}
                    onClick={() => switchMod(mod.name, !mod.enabled)}
                  >
                    {mod.enabled ? translate('Wyłącz') : translate('Włącz')}
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <p className="muted">
              {mods.length > 0
                ? translate('Nie znaleziono pasujących modów.')
                : prepared
                  ? translate('Folder mods jest pusty. Dodaj zaufane pliki JAR przez Eksplorator Windows, lista odświeży się automatycznie.')
                  : translate('Przygotuj folder instancji, aby zobaczyć jej mody.')}
            </p>
          )}
          <Fold title={translate('Informacje o plikach')}>
            <p className="muted">
              {translate('Wyłączenie zmienia widoczną nazwę pliku na .jar.disabled; nie usuwa pliku. Możesz sprawdzić metadane w sekcji zgodności. NOLT nie uruchamia modów.')}
            </p>
          </Fold>
        </div>
      )}
      {showResources && (
        <div className="instance-resources">
          <div className="section-tabs resource-tabs" role="tablist" aria-label={translate('Rodzaj zasobów')}>
            {(['resourcepacks', 'shaderpacks'] as const).map((kind) => (
              <button
                type="button"
                role="tab"
                key={kind}
                aria-selected={category === kind}
                className={category === kind ? 'selected' : undefined}
                onClick={() => {
                  setCategory(kind);
                  setSearch('');
                }}
              >
                {translate(kind === 'resourcepacks' ? 'Paczki zasobów (' : 'Shadery (')}
                {(info?.[kind] ?? []).length})
              </button>
            ))}
          </div>
          <div className="panel-head">
            <h3>{translate(category === 'resourcepacks' ? 'Paczki zasobów' : 'Shadery')}</h3>
            <button type="button" className="ghost small" disabled={busy || !prepared} onClick={() => openFolder(category)}>
              {translate('Otwórz folder')}
            </button>
          </div>
          <div className="library-filters">
            <input
              type="search"
              aria-label={translate('Szukaj zasobów')}
              placeholder={translate('Szukaj pliku lub folderu…')}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <select aria-label={translate('Sortuj pliki')} value={sort === 'size' ? 'size' : 'name'} onChange={(event) => setSort(event.target.value as PackSort)}>
              <option value="name">{'Nazwa'}</option>
              <option value="size">{translate('Największe pliki')}</option>
            </select>
          </div>
          <Summary shown={shownPacks.length} all={packs.length} bytes={totalBytes(shownPacks)} folders />
          {shownPacks.length > 0 ? (
            <ul className="local-mod-list" aria-busy={busy}>
              {shownPacks.map((pack) => (
                <li key={pack.name} className="local-mod">
                  <span className="file-tile">{pack.isFolder ? 'DIR' : 'ZIP'}</span>
                  <span className="file-name">{pack.name}</span>
                  <small>{pack.isFolder || pack.bytes === null ? 'Folder' : formatSize(pack.bytes)}</small>
                </li>
              ))}
            </ul>
          ) : (
            <p className="muted">
              {packs.length > 0
                ? translate('Nie znaleziono pasujących zasobów.')
                : prepared
                  ? translate('Brak paczek. Otwórz folder, dodaj pliki ZIP lub rozpakowane paczki lista odświeży się automatycznie.')
                  : translate('Najpierw przygotuj folder instancji.')}
            </p>
          )}
          <p className="muted">
            {translate('Lista plików na dysku, bez sprawdzania zgodności. Wybór aktywnych paczek i shaderów będzie dostępny w grze.')}
          </p>
        </div>
      )}
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
