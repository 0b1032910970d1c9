// The dialog body that creates, edits and duplicates an instance. A save makes the
// world backup when the version or loader changes, prepares the folder, stores the
// record and queues the game files and Java when asked.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Icon } from '../shared/Icon';
import { errorText, invokeCommand } from '../shared/invoke';
import { profileIcon, profileIcons, rememberLastInstance } from '../shared/store';
import { translate } from '../shared/translate';
import { fetchVersionDetails } from '../downloads/catalog';
import { isSupportedGameVersion } from '../shared/gameVersion';
import type { DialogBodyProps } from '../shell/viewProps';
import type { VersionEntry } from '../shell/records';
import {
  buildRecord,
  catalogEntry,
  changesVersionOrLoader,
  defaultNewVersion,
  formLoaders,
  formRefusal,
  gameFilesQueueable,
  maxNameChars,
  placeRecord,
  saveInstance,
  type FormValues,
} from './instanceForm';

const typeWords: Record<string, string> = {
  release: 'Stabilna',
  snapshot: 'Snapshot',
  old_beta: 'Stara beta',
  old_alpha: 'Stara alfa',
};

const loaderNotes: Record<string, string> = {
  Quilt: 'Quilt — eksperymentalna instalacja z weryfikacją plików.',
  Fabric:
    'Instalacja obejmie bazę Vanilla i stabilny Fabric Loader, jeśli wybrano automatyczne przygotowanie. Fabric API nie jest jeszcze pobierane.',
  Forge: 'Wybierz Vanilla, Fabric lub Quilt. Dotychczasowe instancje pozostają na dysku.',
  NeoForge: 'Wybierz Vanilla, Fabric lub Quilt. Dotychczasowe instancje pozostają na dysku.',
};

function initialValues(props: DialogBodyProps): FormValues {
  const { kind, profile, preset } = props;
  if (kind === 'edit' && profile) {
    return { name: profile.name, version: profile.version, loader: profile.loader, ram: profile.ram, icon: profileIcon(profile) };
  }
  if (preset) {
    return { name: preset.name, version: preset.version, loader: preset.loader, ram: preset.ram, icon: preset.icon ?? 'box' };
  }
  return { name: '', version: defaultNewVersion(props.catalog.catalog), loader: 'Vanilla', ram: props.store.preferences.ram, icon: 'box' };
}

function versionLabel(entry: VersionEntry): string {
  return `${entry.id} · ${translate(typeWords[entry.type] ?? entry.type)}`;
}

export function InstanceForm(props: DialogBodyProps) {
  const editing = props.kind === 'edit' ? props.profile : null;
  const [values, setValues] = useState<FormValues>(() => initialValues(props));
  const downloadsOn = props.kind === 'new' && props.preset === null;
  const [gameFiles, setGameFiles] = useState(downloadsOn);
  const [java, setJava] = useState(downloadsOn);
  const [confirmed, setConfirmed] = useState(false);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const nameRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    props.dropVersionDetails();
    nameRef.current?.focus();
    // Once, as the form opens.
  }, []);

  const catalog = props.catalog.catalog;
  const entry = catalogEntry(catalog, values.version);
  const changing = changesVersionOrLoader(editing, values);
  const queueable = gameFilesQueueable(values, catalog);
  const set = (patch: Partial<FormValues>) => setValues((current) => ({ ...current, ...patch }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (savingRef.current) return;
    const refusal = formRefusal({ values, record: editing, confirmed, catalog, profiles: props.profiles });
    if (refusal) {
      setError(translate(refusal));
      return;
    }
    const record = buildRecord(values, editing);
    savingRef.current = true;
    setSaving(true);
    props.dialogs.setFormSaving(true);
    setError('');
    try {
      await saveInstance(
        { record, edited: editing, catalog, gameFiles, java },
        {
          invoke: (cmd, args) => invokeCommand(cmd, args),
          errorText,
          fetchDetails: (version) => (props.catalog.catalog ? fetchVersionDetails(version) : Promise.reject(new Error(''))),
          store: (stored, isEdit) => {
            props.setStore((current) => ({ ...current, instances: placeRecord(current.instances, stored, isEdit) }));
            props.dialogs.closeDialog();
            props.dropVersionDetails();
            props.setFilters({ query: '' });
            rememberLastInstance(stored.id);
          },
          setManualInstallVersion: props.setManualInstallVersion,
          refreshQueue: props.queue.refresh,
          openDownloads: () => props.navigateTo('downloads'),
          openInstance: (stored) => props.openInstance(stored),
          toast: props.showToast,
          setError,
        },
      );
    } finally {
      savingRef.current = false;
      setSaving(false);
      props.dialogs.setFormSaving(false);
    }
  };

  const releases = catalog?.versions.filter((version) => version.type === 'release' && isSupportedGameVersion(version.id)) ?? [];
  const inReleases = releases.some((version) => version.id === values.version);
  const details = props.versionDetails?.version === values.version ? props.versionDetails : null;
  const submitLabel = saving
    ? changing
      ? 'Kopia i przygotowanie…'
      : 'Przygotowywanie…'
    : gameFiles && queueable
      ? 'Zapisz i pobierz'
      : 'Zapisz instancję';

  return (
    <form className="instance-form" onSubmit={(event) => void submit(event)}>
      <label>
        {translate('Nazwa profilu')}
        <input
          ref={nameRef}
          maxLength={maxNameChars}
          placeholder={translate('np. Survival')}
          value={values.name}
          disabled={saving}
          onChange={(event) => set({ name: event.target.value })}
        />
      </label>
      <label>
        {translate('Wersja Minecrafta')}
        <select
          value={values.version}
          disabled={saving}
          onChange={(event) => {
            set({ version: event.target.value });
            props.dropVersionDetails();
          }}
        >
          {!entry && <option value={values.version}>{values.version}</option>}
          {catalog && (
            <optgroup label={translate('Obsługiwane instalacje Vanilla')}>
              {releases.map((version) => (
                <option key={version.id} value={version.id}>
                  {version.id}
                </option>
              ))}
            </optgroup>
          )}
          {entry && !inReleases && <option value={entry.id}>{versionLabel(entry)}</option>}
        </select>
      </label>
      <div className="version-inline-details">
        <button type="button" className="ghost small" disabled={!entry || saving} onClick={() => entry && props.showVersionDetails(entry)}>
          {translate('Szczegóły')}
        </button>
        {details && (
          <small>
            {details.error !== ''
              ? details.error
              : details.result === null
                ? translate('Sprawdzanie metadanych…')
                : `${translate('Metadane zweryfikowane')} · Java ${details.result.javaMajor ?? '—'} · ${details.result.libraries} ${translate('bibliotek ·')} ${
                    details.result.clientBytes === null ? '—' : `${(details.result.clientBytes / 1048576).toFixed(1)} MiB JAR`
                  }`}
          </small>
        )}
        <small>
          {props.catalog.state === 'loading'
            ? translate('Pobieranie katalogu Mojang…')
            : catalog
              ? `${catalog.versions.length}${translate(' wersji w katalogu.')}`
              : props.catalog.error !== ''
                ? props.catalog.error
                : translate('Brak katalogu.')}
        </small>
        {!catalog && (
          <button type="button" className="ghost small" disabled={saving} onClick={props.loadCatalog}>
            {translate('Odśwież katalog')}
          </button>
        )}
      </div>
      <fieldset disabled={saving}>
        <legend>{translate('Ikona instancji')}</legend>
        <div className="quality-icons">
          {profileIcons.map((icon) => (
            <button
              type="button"
              key={icon}
              className="icon-button quality-selected"
              aria-label={icon}
              aria-pressed={values.icon === icon}
              onClick={() => set({ icon })}
            >
              <Icon name={icon} />
            </button>
          ))}
        </div>
      </fieldset>
      <label>
        {'Modloader'}
        <select value={values.loader} disabled={saving} onChange={(event) => set({ loader: event.target.value })}>
          {formLoaders.map((loader) => (
            <option key={loader} value={loader}>
              {loader}
            </option>
          ))}
          {!formLoaders.includes(values.loader as (typeof formLoaders)[number]) && (
            <option value={values.loader} disabled>
              {values.loader} · {translate('Niedostępny w becie')}
            </option>
          )}
        </select>
      </label>
      <label>
        {translate('Pamięć RAM:')} {values.ram} GB
        <input
          type="range"
          min={1}
          max={16}
          value={values.ram}
          disabled={saving}
          onChange={(event) => set({ ram: Number(event.target.value) })}
        />
      </label>
      {changing && (
        <label className="auto-install">
          <input type="checkbox" checked={confirmed} disabled={saving} onChange={(event) => setConfirmed(event.target.checked)} />
          {translate('Minecraft jest zamknięty')}
          <small>
            {translate('Przed zmianą wersji lub modloadera NOLT wykona kopię zapisów, jeśli folder nie jest pusty. Przy błędzie zmiana zostanie przerwana.')}
          </small>
        </label>
      )}
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
      <label className="auto-install">
        <input
          type="checkbox"
          checked={gameFiles && queueable}
          disabled={saving || !queueable}
          onChange={(event) => setGameFiles(event.target.checked)}
        />
        {translate('Przygotuj pliki gry automatycznie')}
        <small>
          {queueable
            ? translate('Pobierz lub zweryfikuj pliki gry po zapisaniu instancji.')
            : translate('Automatyczna instalacja dostępna dla stabilnych wersji 1.20.x / 1.21.x.')}
        </small>
      </label>
      <label className="auto-install">
        <input type="checkbox" checked={java} disabled={saving} onChange={(event) => setJava(event.target.checked)} />
        {translate('Przygotuj wymaganą Javę')}
        <small>{translate('Dobór z metadanych Mojang: Java 8, 17 lub 21. Inne wydania nie są jeszcze obsługiwane.')}</small>
      </label>
      {loaderNotes[values.loader] && <p className="muted">{translate(loaderNotes[values.loader])}</p>}
      <div className="modal-actions">
        <button type="button" className="ghost" disabled={saving} onClick={props.dialogs.closeDialog}>
          {translate('Anuluj')}
        </button>
        <button type="submit" className="primary" disabled={saving || (changing && !confirmed)}>
          {translate(submitLabel)}
        </button>
      </div>
    </form>
  );
}
