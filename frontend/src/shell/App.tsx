// A provisional root: it owns the page store and shows the shared pieces until the
// shell's layout and navigation take its place.

import { ColorStudio } from '../shared/ColorStudio';
import { Fold } from '../shared/Fold';
import { Icon } from '../shared/Icon';
import { profileIcon, profilesToShow, updatePreferences } from '../shared/store';
import { accentProperties } from '../shared/theming';
import { translate, type StartPage } from '../shared/translate';
import { useProfileStore } from '../shared/useProfileStore';
import { formatPlaytime } from '../shared/formatters';
import type { CSSProperties } from 'react';

export interface AppProps {
  startPage: StartPage;
}

export function App({ startPage }: AppProps) {
  const { store, setStore, storageFailed } = useProfileStore();
  const { preferences } = store;
  const classes = ['app', preferences.compact === true && 'compact', preferences.motion === false && 'no-motion'];
  const profiles = profilesToShow(store.instances);

  return (
    <div
      className={classes.filter(Boolean).join(' ')}
      style={accentProperties(preferences.accent) as CSSProperties}
      data-start-page={startPage}
    >
      <main>
        {storageFailed && (
          <p className="warning" role="alert">
            {translate('Nie można zapisać danych lokalnie. Zmiany mogą zniknąć po zamknięciu.')}
          </p>
        )}
        <section className="panel">
          <h2>
            <Icon name="layers" /> {translate('Twoje instancje')}
          </h2>
          {profiles.length === 0 ? (
            <p>{translate('Nie ma jeszcze żadnych instancji.')}</p>
          ) : (
            <ul className="instance-list">
              {profiles.map((profile, index) => (
                <li className="instance-row" key={`${index}:${profile.id}`}>
                  <Icon name={profileIcon(profile)} /> {profile.name} · {profile.version} ·{' '}
                  {formatPlaytime(profile.playtimeMs)}
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="panel">
          <h2>
            <Icon name="settings" /> {translate('Wygląd')}
          </h2>
          <Fold title={translate('Kolor akcentu')}>
            <ColorStudio
              color={preferences.accent}
              onChange={(accent) => setStore((current) => updatePreferences(current, { accent }))}
            />
          </Fold>
        </section>
      </main>
    </div>
  );
}
