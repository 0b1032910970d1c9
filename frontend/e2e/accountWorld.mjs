// The fake sign-in world for the page tests: `nolt-account-fakes` (built beside
// nolt-harness) plays Microsoft, Xbox Live, the game services and the texture host, and
// writes the harness settings that send the sign-in through the stand-in browser.
// Commands go to its standard input, one JSON object a line; some print one answer line.

import { readFileSync } from 'node:fs';
import { fakesProgramMissing, startFakesProgram } from './support.mjs';

/** Why the fake world cannot run here, or false: it needs its program and, for the sign-in's keyring, the D-Bus session of scripts/test. */
export const fakesMissing =
  fakesProgramMissing('nolt-account-fakes') || (!process.env.NOLT_IN_DBUS && 'needs the D-Bus session with an unlocked keyring of scripts/test');

export const profileName = 'Nolt_Player';

export async function startAccountFakes() {
  const fakes = await startFakesProgram('nolt-account-fakes');
  return {
    info: fakes.info,
    /** Harness settings; the keyring entry lies under a service name of this world's own. */
    settings() {
      return JSON.parse(readFileSync(fakes.info.settings, 'utf8'));
    },
    send: fakes.post,
    /** Sends a command that answers with one line. */
    ask: fakes.send,
    stop: fakes.stop,
  };
}
