// The home page: the hero with its panorama, the instance list filtered by the top bar's
// search, and a side column with the page's counters.

import { Icon } from '../shared/Icon';
import { SkinPreview } from '../shared/SkinPreview';
import { updatePreferences } from '../shared/store';
import { translate } from '../shared/translate';
import type { PageViewProps } from '../shell/viewProps';
import { FilteredInstanceList } from '../instances/LibraryView';
import { preparationText } from '../instances/LaunchReadiness';
import { HomeHero } from './HomeHero';
import { ResumeCard } from './ResumeCard';

export function HomeView(props: PageViewProps) {
  const { preferences } = props.store;
  // The panorama stands still while a game is being prepared or played.
  const motion = preferences.motion !== false && !props.gameBusy;
  const skin = props.accountSkin ?? props.activeSkin;
  return (
    <div className="dashboard dashboard-simple">
      <div className="main-column">
        <HomeHero
          panorama={preferences.panorama}
          motion={motion}
          onChoosePanorama={(panorama) => props.setStore((current) => updatePreferences(current, { panorama }))}
          aside={skin && <SkinPreview skin={skin} className="hero-skin" />}
        >
          <h1>NOLT Client</h1>
          <div className="hero-actions">
            <button type="button" className="primary" onClick={props.dialogs.openNew}>
              <Icon name="plus" /> {translate('Nowa instancja')}
            </button>
          </div>
        </HomeHero>
        <section className="panel">
          <div className="panel-head">
            <h2>
              <Icon name="layers" /> {translate('Twoje instancje')}
            </h2>
            <button type="button" className="ghost small" onClick={() => props.navigateTo('instances')}>
              {translate('Biblioteka')}
            </button>
          </div>
          <FilteredInstanceList {...props} />
        </section>
      </div>
      <aside className="right-column nolt-overview-side">
        <ResumeCard {...props} />
        <section className="panel">
          <h2>{translate('Informacje')}</h2>
          <p>
            {translate('Instancje')}: {props.profiles.length}
          </p>
          <p>
            {translate('Domyślna pamięć RAM')}: {`${String(preferences.ram)} GB`}
          </p>
          {typeof props.gameStatus?.preparationMs === 'number' && (
            <p>
              {translate('Przygotowanie procesu')}: {preparationText(props.gameStatus.preparationMs)}
            </p>
          )}
          {props.gameStatus?.state === 'checking' && <p>{translate('Przygotowywanie gry…')}</p>}
          {props.gameStatus?.state === 'running' && <p>{translate('Minecraft działa')}</p>}
        </section>
      </aside>
    </div>
  );
}
