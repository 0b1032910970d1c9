// The home page's way back into the game: the active session while a game is being
// prepared or played, otherwise the most recently played instance.

import { Icon } from '../shared/Icon';
import { translate } from '../shared/translate';
import type { PageViewProps } from '../shell/viewProps';
import { lastPlayedProfile } from '../instances/filters';
import { launchableLoaders, usePlayInstance } from '../instances/playInstance';

export function ResumeCard(props: PageViewProps) {
  const { gameStatus, gameBusy, profiles } = props;
  const play = usePlayInstance(props);
  if (gameBusy && gameStatus) {
    const active = profiles.find((profile) => profile.id === gameStatus.instance);
    return (
      <section className="panel resume-card">
        <h2>{translate('Aktywna sesja')}</h2>
        <p>
          <b>{active?.name ?? translate('Minecraft')}</b>
        </p>
        <p>{gameStatus.state === 'checking' ? translate('Przygotowywanie gry…') : translate('Minecraft działa')}</p>
        {active && (
          <button type="button" className="ghost small" onClick={() => props.openInstance(active)}>
            {translate('Otwórz')}
          </button>
        )}
      </section>
    );
  }
  const last = lastPlayedProfile(profiles);
  if (!last) return null;
  return (
    <section className="panel resume-card">
      <h2>{translate('Wróć do gry')}</h2>
      <p>
        <b>{last.name}</b>
      </p>
      <p className="muted">{`${last.version} · ${last.loader}`}</p>
      <button
        type="button"
        className="primary small"
        disabled={!launchableLoaders.includes(last.loader) || gameStatus === null || gameBusy}
        onClick={() => play(last)}
      >
        <Icon name="play" size={17} /> {translate('Graj ponownie')}
      </button>
    </section>
  );
}
