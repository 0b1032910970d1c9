// The fake sign-in world for the page tests: `nolt-account-fakes` (built beside
// nolt-harness) plays Microsoft, Xbox Live, the game services and the texture host, and
// writes the harness settings that send the sign-in through the stand-in browser.
// Commands go to its standard input, one JSON object a line; some print one answer line.

import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';

export const fakesProgram = process.env.NOLT_HARNESS ? join(dirname(process.env.NOLT_HARNESS), 'nolt-account-fakes') : '';
/** Why the fake world cannot run here, or false: it needs its program and, for the sign-in's keyring, the D-Bus session of scripts/test. */
export const fakesMissing = !existsSync(fakesProgram)
  ? `nolt-account-fakes is not built beside ${process.env.NOLT_HARNESS}`
  : !process.env.NOLT_IN_DBUS && 'needs the D-Bus session with an unlocked keyring of scripts/test';

export const profileName = 'Nolt_Player';

export async function startAccountFakes() {
  const child = spawn(fakesProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const lines = createInterface({ input: child.stdout });
  const first = new Promise((resolve) => lines.once('line', resolve));
  const info = JSON.parse(await Promise.race([first, exited.then((code) => Promise.reject(new Error(`nolt-account-fakes ended with ${code}`)))]));
  const pending = [];
  lines.on('line', (line) => pending.shift()?.(JSON.parse(line)));
  const send = (command) => child.stdin.write(`${JSON.stringify(command)}\n`);
  return {
    info,
    /** Harness settings; the keyring entry lies under a service name of this world's own. */
    settings() {
      return JSON.parse(readFileSync(info.settings, 'utf8'));
    },
    send,
    /** Sends a command that answers with one line. */
    ask(command) {
      const answer = new Promise((resolve) => pending.push(resolve));
      send(command);
      return answer;
    },
    async stop() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGTERM'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}
