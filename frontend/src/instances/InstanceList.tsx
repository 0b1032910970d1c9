// The list of instance rows that the home and library views embed, with its empty state.
// It shows the profiles it is given in their order; filtering and sorting happen before.

import { memo, useRef, type RefObject } from 'react';
import { Icon } from '../shared/Icon';
import { profileIcon, type StoredProfile } from '../shared/store';
import { translate } from '../shared/translate';
import { launchableLoaders } from './playInstance';

/** The fields of the game status that the rows read. */
export interface GameStatusView {
  state?: unknown;
  instance?: unknown;
}

export interface InstanceListProps {
  /** The profiles to show, already filtered and sorted. */
  profiles: readonly StoredProfile[];
  /** Whether a filter narrows the list; chooses the empty state's text and button. */
  filtersActive: boolean;
  /** The latest game status; null before the first one arrived. */
  gameStatus: GameStatusView | null;
  onOpen: (profile: StoredProfile) => void;
  onToggleFavourite: (id: string) => void;
  onPlay: (profile: StoredProfile) => void;
  onNewInstance: () => void;
  onClearFilters: () => void;
  /** Opens a page by id; the empty list leads to the data migration on "settings". */
  navigateTo: (page: string) => void;
}


function gameBusy(status: GameStatusView | null): boolean {
  return status?.state === 'checking' || status?.state === 'running';
}

// The fields of `toLocaleString()` in the web view's default locale, made once: a list of
// hundreds of rows would otherwise build a formatter per row at every render.
let dateTimeFormat: Intl.DateTimeFormat | undefined;

function localDateTime(date: Date): string {
  dateTimeFormat ??= new Intl.DateTimeFormat(undefined, {
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
  });
  return dateTimeFormat.format(date);
}

function lastPlayedText(lastPlayed: unknown): string {
  if (typeof lastPlayed === 'number' && Number.isFinite(lastPlayed)) {
    const date = new Date(lastPlayed);
    // A number outside the date range would read "Invalid Date".
    if (!Number.isNaN(date.getTime())) return translate('Ostatnio: ') + localDateTime(date);
  }
  return translate('Jeszcze nie grano');
}

export function InstanceList(props: InstanceListProps) {
  const { profiles, filtersActive, gameStatus } = props;
  // The latest handlers, read by the rows at click time, so a row need not re-render
  // when only its parent's callbacks were made anew.
  const handlers = useRef(props);
  handlers.current = props;
  if (profiles.length === 0) {
    return (
      <div className="empty">
        <Icon name="layers" size={30} />
        <p>
          {filtersActive
            ? translate('Nie znaleziono pasujących instancji.')
            : translate('Nie ma jeszcze żadnych instancji.')}
        </p>
        <button type="button" className="primary" onClick={props.onNewInstance}>
          <Icon name="plus" /> {translate('Nowa instancja')}
        </button>
        {filtersActive ? (
          <button type="button" className="ghost small" onClick={props.onClearFilters}>
            {translate('Wyczyść filtry')}
          </button>
        ) : (
          <button type="button" className="ghost small" onClick={() => props.navigateTo('settings')}>
            {translate('Przenieś dane z wcześniejszej wersji')}
          </button>
        )}
      </div>
    );
  }

  const busy = gameBusy(gameStatus);
  const seen = new Map<string, number>();
  return (
    <div className="instance-list">
      {profiles.map((profile, index) => {
        // Keyed by id, so rows that stay are kept while the list is filtered or sorted;
        // a stored list may repeat an id, and a repeat gets its own key.
        const repeat = seen.get(profile.id) ?? 0;
        seen.set(profile.id, repeat + 1);
        return (
          <InstanceRow
            key={repeat === 0 ? `id:${profile.id}` : `id:${profile.id}#${repeat}`}
            profile={profile}
            cube={index % 3}
            active={busy && gameStatus?.instance === profile.id}
            playBlocked={gameStatus === null || busy}
            handlers={handlers}
          />
        );
      })}
    </div>
  );
}

interface InstanceRowProps {
  profile: StoredProfile;
  cube: number;
  active: boolean;
  playBlocked: boolean;
  handlers: RefObject<InstanceListProps>;
}

// Only rows whose own values changed render again: a list of hundreds of instances
// stays quick when one favourite is toggled or a filter narrows it.
const InstanceRow = memo(function InstanceRow({ profile, cube, active, playBlocked, handlers }: InstanceRowProps) {
  const favourite = profile.favorite === true;
  const favouriteTitle = favourite ? translate('Usuń z ulubionych') : translate('Dodaj do ulubionych');
  const open = () => handlers.current.onOpen(profile);
  return (
    <div className="instance-row">
      <span className={`instance-icon cube-${cube}`}>
        <Icon name={profileIcon(profile)} size={26} />
      </span>
      <button type="button" className="instance-name instance-open" onClick={open}>
        <b>{profile.name}</b>
        <small>
          {`${profile.version} · ${profile.loader} · ${profile.ram} GB RAM · `}
          {lastPlayedText(profile.lastPlayed)}
        </small>
      </button>
      <button
        type="button"
        className={favourite ? 'ghost favorite-toggle is-favorite' : 'ghost favorite-toggle'}
        aria-pressed={favourite}
        title={favouriteTitle}
        aria-label={`${favouriteTitle} · ${profile.name}`}
        onClick={() => handlers.current.onToggleFavourite(profile.id)}
      >
        <Icon name="star" size={20} />
      </button>
      <button
        type="button"
        className="primary small instance-action"
        disabled={!launchableLoaders.includes(profile.loader) || playBlocked}
        onClick={() => handlers.current.onPlay(profile)}
      >
        <Icon name="play" size={17} /> {active ? translate('Gra aktywna') : translate('Graj')}
      </button>
      <button type="button" className="ghost small instance-action" onClick={open}>
        {translate('Otwórz')} <Icon name="arrow" size={17} />
      </button>
    </div>
  );
});
