// The profiles export: the page store's record as the page holds it in memory, written
// readably as "nolt-profiles.json". Unlike the migration file it keeps every field.

import type { ProfileStore } from '../shared/store';
import { translate } from '../shared/translate';
import { offerDownload, shortReleaseDelayMs } from './download';

export const profilesFileName = 'nolt-profiles.json';

/** Two-space indentation, no final line feed; `instances` first, then `preferences`. */
export function profilesExportText(store: ProfileStore): string {
  return JSON.stringify({ instances: store.instances, preferences: store.preferences }, null, 2);
}

/** Offers the in-memory record as a download and says how it went in the toast. */
export function exportProfiles(store: ProfileStore, showToast: (text: string) => void): void {
  try {
    offerDownload(profilesExportText(store), profilesFileName, shortReleaseDelayMs);
    showToast(translate('Przygotowano eksport profili.'));
  } catch {
    showToast(translate('Nie udało się przygotować eksportu.'));
  }
}
