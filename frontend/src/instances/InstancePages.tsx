// The pages of one instance: its overview (readiness, settings, statistics, sessions),
// its tools (recent launches and the folder panel) and, until the resource browser
// takes it over, its own resource files.

import { Icon } from '../shared/Icon';
import { formatPlaytime } from '../shared/formatters';
import { normaliseSessions, toggleFavourite, type StoredProfile } from '../shared/store';
import { translate } from '../shared/translate';
import type { PageViewProps } from '../shell/viewProps';
import { InstanceFolderView } from './InstanceFolderView';
import { isFormLoader, uniqueCopyName } from './instanceForm';
import { usePlayInstance } from './playInstance';

function localDateTime(value: number): string {
  return new Date(value).toLocaleString();
}

function readinessLine(props: PageViewProps, profile: StoredProfile): string {
  const status = props.gameStatus;
  const busy = status?.state === 'checking' || status?.state === 'running';
  if (busy && status?.instance === profile.id) {
    return status.state === 'checking' ? 'Przygotowywanie gry…' : 'Minecraft działa';
  }
  if (busy) return 'Inna instancja jest aktywna.';
  return 'Sprawdź gotowość, aby zweryfikować pliki, Javę i modloader.';
}

export function duplicatePreset(profile: StoredProfile, profiles: readonly StoredProfile[]) {
  return {
    name: uniqueCopyName(profile.name, profiles.map((entry) => entry.name), translate('kopia')),
    version: profile.version,
    loader: profile.loader,
    ram: profile.ram,
    icon: typeof profile.icon === 'string' ? profile.icon : undefined,
  };
}

export function InstanceOverview(props: PageViewProps) {
  const play = usePlayInstance(props);
  const profile = props.selectedProfile;
  if (!profile) return null;
  const launchable = isFormLoader(profile.loader);
  const favourite = profile.favorite === true;
  const sessions = normaliseSessions(profile.sessions);
  return (
    <div className="ux-overview">
      <section className="panel">
        <h2>{translate('Gotowość do uruchomienia')}</h2>
        <p className="muted">{translate('Vanilla i Fabric 1.20.x / 1.21.x. Quilt eksperymentalnie.')}</p>
        <p>{translate(readinessLine(props, profile))}</p>
        <div className="row-actions">
          <button
            type="button"
            className="primary"
            disabled={props.gameStatus === null || props.gameBusy || !launchable}
            onClick={() => play(profile)}
          >
            <Icon name="play" size={17} /> {translate('Graj')}
          </button>
          <button type="button" className="ghost" onClick={() => props.dialogs.openReadiness(profile)}>
            {translate('Sprawdź gotowość')}
          </button>
        </div>
      </section>
      <section className="panel">
        <h2>{translate('Ustawienia instancji')}</h2>
        <p className="muted">{translate('Kopia konfiguracji nie zawiera światów, modów ani plików gry.')}</p>
        <div className="row-actions">
          <button
            type="button"
            className="ghost"
            disabled={!launchable}
            onClick={() => props.dialogs.openNewFrom(duplicatePreset(profile, props.profiles))}
          >
            {translate('Duplikuj konfigurację')}
          </button>
          <button type="button" className="ghost" onClick={() => props.dialogs.openEdit(profile)}>
            {translate('Edytuj profil')}
          </button>
          <button
            type="button"
            className="ghost"
            aria-pressed={favourite}
            onClick={() => props.setStore((current) => toggleFavourite(current, profile.id))}
          >
            <Icon name="star" size={17} /> {favourite ? translate('Usuń z ulubionych') : translate('Dodaj do ulubionych')}
          </button>
        </div>
      </section>
      <section className="panel">
        <h2>{translate('Statystyki instancji')}</h2>
        <p>
          {translate('Czas gry')}: {formatPlaytime(profile.playtimeMs)}
        </p>
        <p>
          {translate('Zarejestrowane sesje')}: {typeof profile.sessionCount === 'number' ? profile.sessionCount : 0}
        </p>
        <p className="muted">{translate('Czas procesu gry od wersji 0.36.0; obejmuje sesje zakończone przy działającym launcherze.')}</p>
      </section>
      <section className="panel session-panel">
        <div className="panel-head">
          <h2>{translate('Historia sesji')}</h2>
          <button type="button" className="ghost small" onClick={() => props.navigateTo('tools')}>
            {translate('Diagnostyka')}
          </button>
        </div>
        <p className="muted">{translate('Do 20 ostatnich sesji zarejestrowanych od wersji 1.0.0. Dane pozostają lokalnie.')}</p>
        {sessions.length === 0 ? (
          <p className="muted">{translate('Brak nowych zakończonych sesji.')}</p>
        ) : (
          <ul className="session-list">
            {sessions.map((session) => {
              const failed = session.state === 'error' || (session.exitCode !== null && session.exitCode !== 0);
              return (
                <li key={session.startedAt} className="session-row">
                  <b>{localDateTime(session.startedAt)}</b>
                  <span>
                    {translate('Czas gry')} · {formatPlaytime(session.playedMs)}
                    {typeof session.preparationMs === 'number' &&
                      ` · ${translate('Przygotowanie procesu')}: ${(session.preparationMs / 1000).toFixed(1)} s`}
                  </span>
                  <span className={failed ? 'session-status error' : 'session-status'}>
                    {failed ? translate('Błąd') : session.exitCode === 0 ? translate('Zakończono poprawnie') : translate('Zakończono')}
                    {session.exitCode !== null && ` · ${translate('Kod wyjścia')} ${session.exitCode}`}
                  </span>
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </div>
  );
}

export function InstanceTools(props: PageViewProps) {
  const profile = props.selectedProfile;
  if (!profile) return null;
  const launches = (Array.isArray(profile.launchHistory) ? profile.launchHistory : [])
    .filter((value): value is number => typeof value === 'number' && Number.isFinite(value))
    .slice(0, 10);
  return (
    <>
      <section className="panel">
        <h2>{translate('Ostatnie uruchomienia')}</h2>
        {launches.length === 0 ? (
          <p className="muted">{translate('Jeszcze nie grano')}</p>
        ) : (
          <ul>
            {launches.map((time, index) => (
              <li key={index}>{localDateTime(time)}</li>
            ))}
          </ul>
        )}
      </section>
      <InstanceFolderView profile={profile} />
    </>
  );
}

