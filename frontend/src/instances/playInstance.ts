// Play: the instance rows' and the home page's way into the game. A signed-out player
// goes to the account page, an instance the launch cannot start opens its readiness
// check, a modded one asks first; then the core launches and its reply is the new game
// state. The readiness dialog's own launch button asks the same question.

import { useCallback, useRef } from 'react';
import { isSupportedGameVersion } from '../shared/gameVersion';
import { errorText, invokeCommand } from '../shared/invoke';
import type { StoredProfile } from '../shared/store';
import { translate } from '../shared/translate';
import { isGameBusy, type AccountStatus, type GameStatus } from '../shell/records';
import type { PageViewProps } from '../shell/viewProps';

export const launchableLoaders: readonly string[] = ['Vanilla', 'Fabric', 'Quilt'];
export const modsQuestion =
  'Uruchomić grę z modami? Zaufane mody działają z uprawnieniami użytkownika i nie są izolowane.';

/** A loader and version the launch starts. */
export function isLaunchable(profile: { version: string; loader: string }): boolean {
  return isSupportedGameVersion(profile.version) && launchableLoaders.includes(profile.loader);
}

/** Signed in, or holding a session the core can renew. */
export function canUseAccount(account: AccountStatus | null): boolean {
  return account?.signedIn === true || account?.canRenew === true;
}

/** True for Vanilla; for Fabric and Quilt, what the player answers the mods question. */
export function consentsToMods(
  profile: { loader: string },
  confirm: (question: string) => boolean = (question) => window.confirm(question),
): boolean {
  return profile.loader === 'Vanilla' || confirm(translate(modsQuestion));
}

/** The launch; its reply is the new game state, a refusal rejects with its text. */
export function requestLaunch(profile: { id: string; loader: string }): Promise<GameStatus> {
  return invokeCommand<GameStatus>('nolt_game_launch', { id: profile.id, allowMods: profile.loader !== 'Vanilla' });
}

/** The play action of a view: one launch request of the view at a time. */
export function usePlayInstance(props: PageViewProps): (profile: StoredProfile) => void {
  const inFlight = useRef(false);
  const { gameStatus, accountStatus, navigateTo, dialogs, setLaunchError, handleGameStatus } = props;
  return useCallback(
    (profile: StoredProfile) => {
      if (inFlight.current || isGameBusy(gameStatus)) return;
      if (!canUseAccount(accountStatus)) {
        navigateTo('profile');
        return;
      }
      if (!isLaunchable(profile)) {
        dialogs.openReadiness(profile);
        return;
      }
      if (!consentsToMods(profile)) return;
      setLaunchError('');
      inFlight.current = true;
      requestLaunch(profile)
        .then(handleGameStatus, (failure: unknown) => setLaunchError(errorText(failure)))
        .finally(() => {
          inFlight.current = false;
        });
    },
    [gameStatus, accountStatus, navigateTo, dialogs, setLaunchError, handleGameStatus],
  );
}
