// Page end-to-end support: the real core behind `nolt-harness --http`, Debian's
// Chromium driven by playwright-core, and the page loaded from the harness bridge with
// the bridge's invoke script in place of the window shell's.
//
// Environment (set by the ctest entry):
//   NOLT_HARNESS        path of the nolt-harness program (required)
//   NOLT_E2E_ARTIFACTS  folder for screenshots (default: a temporary folder)
//   NOLT_PAGE_DIR       page files to serve instead of the page table built into the core
//   NOLT_CHROMIUM       browser program (default: `chromium` found on PATH)
//
// A test file is e2e/<area>.e2e.mjs using node:test: start one harness and one browser
// in `before`, open a fresh context per test with `openPage` (language, local storage,
// stand-in answers for commands the core cannot give yet), drive it with Playwright's
// locators and `screenshot` what a reader should look at. `run.mjs` runs every such
// file; `NOLT_HARNESS=... npm run e2e -- <part of a file name>` runs some by hand.

import { spawn } from 'node:child_process';
import { accessSync, chmodSync, constants, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

/** The browser program: NOLT_CHROMIUM, else the first `chromium` on PATH. Never downloaded. */
export function chromiumPath() {
  if (process.env.NOLT_CHROMIUM) return process.env.NOLT_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    if (folder === '') continue;
    const candidate = join(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // Not in this folder.
    }
  }
  throw new Error('chromium is not on PATH');
}

export function artifactsDir() {
  const dir = process.env.NOLT_E2E_ARTIFACTS || join(tmpdir(), 'nolt-page-artifacts');
  mkdirSync(dir, { recursive: true });
  return dir;
}

/**
 * Starts the harness with its HTTP bridge. `settings` (an object) is written to a
 * settings file for --settings; the data folder is a fresh temporary folder.
 */
export async function startHarness({ settings } = {}) {
  const program = process.env.NOLT_HARNESS;
  if (!program) throw new Error('NOLT_HARNESS must name the nolt-harness program');
  const work = mkdtempSync(join(tmpdir(), 'nolt-page-e2e-'));
  const args = ['--http', '0', '--data-dir', join(work, 'data')];
  if (settings) {
    const file = join(work, 'settings.json');
    writeFileSync(file, JSON.stringify(settings));
    args.push('--settings', file);
  }
  if (process.env.NOLT_PAGE_DIR) args.push('--page-dir', process.env.NOLT_PAGE_DIR);
  const { child, first, end } = startLineProgram(program, args, 'nolt-harness');
  let bridge, key, bridgeScript;
  try {
    ({ bridge, key } = JSON.parse(await first));
    const answer = await fetch(`${bridge}/nolt-bridge.js`, { headers: { 'X-Nolt-Key': encodeURIComponent(key) } });
    if (!answer.ok) throw new Error(`the bridge refused its invoke script: ${answer.status}`);
    bridgeScript = await answer.text();
  } catch (failure) {
    // A harness left running would keep this test process alive for ever.
    child.kill('SIGKILL');
    throw failure;
  }

  return {
    url: bridge,
    key,
    bridgeScript,
    /** Calls a command the way the page does, for facts a test compares against. */
    async invoke(cmd, args = {}) {
      const reply = await fetch(`${bridge}/invoke`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Nolt-Key': encodeURIComponent(key) },
        body: JSON.stringify({ cmd, args }),
      });
      return reply.json();
    },
    async stop() {
      await end();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

/**
 * Starts `program` with its output read line by line. `first` is its first line, or a
 * failure naming `name` when it ends before writing one; `end()` closes its input and
 * waits for it to exit, ending it after 5 s.
 */
function startLineProgram(program, args, name) {
  const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => {
    child.once('exit', resolve);
    child.once('error', (failure) => resolve(failure.message));
  });
  const lines = createInterface({ input: child.stdout });
  const first = Promise.race([
    new Promise((resolve) => lines.once('line', resolve)),
    exited.then((code) => Promise.reject(new Error(`${name} ended with ${code} before its first line`))),
  ]);
  return {
    child,
    lines,
    first,
    async end() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGTERM'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

const fakesProgramPath = (name) => join(dirname(process.env.NOLT_HARNESS ?? ''), name);

/** Why the fake-services program `name` cannot run here, or false when it is built beside nolt-harness. */
export function fakesProgramMissing(name) {
  return process.env.NOLT_HARNESS && existsSync(fakesProgramPath(name)) ? false : `${name} is not built beside ${process.env.NOLT_HARNESS}`;
}

/**
 * Starts a fake-services program built beside nolt-harness (`name`, e.g. "nolt-pack-fakes").
 * Its first output line is its info (with a `settings` file for the harness); then each
 * `send(command)` writes one JSON line and resolves with the program's one-line answer;
 * `post(command)` writes one that the program does not answer.
 */
export async function startFakesProgram(name, args = []) {
  const { child, lines, first, end } = startLineProgram(fakesProgramPath(name), args, name);
  const info = JSON.parse(await first);
  const pending = [];
  lines.on('line', (line) => pending.shift()?.(JSON.parse(line)));
  return {
    info,
    settings: JSON.parse(readFileSync(info.settings, 'utf8')),
    send(command) {
      const answer = new Promise((resolve) => pending.push(resolve));
      child.stdin.write(`${JSON.stringify(command)}\n`);
      return answer;
    },
    /** Writes a command that the program does not answer. */
    post(command) {
      child.stdin.write(`${JSON.stringify(command)}\n`);
    },
    stop: end,
  };
}

/**
 * A stand-in for the system's opener, for the harness's `desktopOpener` setting: a
 * script in a fresh temporary folder that appends each argument it is run with to
 * `record`, one a line. `lines()` lists the lines written whole so far.
 */
export function recordingOpener() {
  const folder = mkdtempSync(join(tmpdir(), 'nolt-opener-'));
  const record = join(folder, 'opened');
  const path = join(folder, 'opener');
  writeFileSync(path, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${record}'\n`);
  chmodSync(path, 0o755);
  return {
    path,
    record,
    lines: () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').slice(0, -1) : []),
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

/** Waits for `check` to give a truthy value, which it returns; fails naming `what` after `ms`. */
export async function until(what, check, ms = 30000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * Launches headless Chromium. Playwright gives every launch a fresh temporary
 * --user-data-dir. No name resolves outside loopback: `resolverRules` (a list of
 * Chromium host-resolver rules, e.g. "MAP piston-meta.mojang.com 127.0.0.1:8443") come
 * first and every other name is not found. `trustedSpki` lists base64 SHA-256 hashes of
 * test certificates' public keys that Chromium then accepts.
 */
export async function launchBrowser({ resolverRules = [], trustedSpki } = {}) {
  const asRoot = process.getuid?.() === 0;
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  const rules = [...resolverRules, 'MAP * ~NOTFOUND', 'EXCLUDE 127.0.0.1', 'EXCLUDE localhost'];
  args.push(`--host-resolver-rules=${rules.join(', ')}`);
  if (trustedSpki?.length) args.push(`--ignore-certificate-errors-spki-list=${trustedSpki.join(',')}`);
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // The sandbox needs an unprivileged user; as root Chromium refuses to start with it.
    chromiumSandbox: !asRoot,
    args,
  });
}

// When the browser started a request (ms since 1970). The browser's own clock:
// this process may hear of the request late on a loaded machine.
function requestStart(request) {
  const start = request.timing().startTime;
  return start > 0 ? start : Date.now();
}

/**
 * Opens the page in a fresh browser context at a viewport size, in a language
 * ("pl" by default) and with optional local storage entries set before any script runs.
 * `initScripts` run after the bridge's script, before the page's own. `answer(cmd, args)`
 * may stand in for the core: an envelope it returns ({ok: value} or {err: text}) is the
 * answer of that call, and for undefined the call reaches the core. `invokes` lists the
 * page's command calls as it makes them; `invoked(cmd, count, ms)` waits for one.
 */
export async function openPage(
  browser,
  harness,
  { width = 1280, height = 800, language = 'pl', storage = {}, initScripts = [], answer } = {},
) {
  const context = await browser.newContext({ viewport: { width, height }, locale: language === 'pl' ? 'pl-PL' : 'en-US' });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.addInitScript({ content: harness.bridgeScript });
  const entries = { 'nolt.locale.v1': language, ...storage };
  await page.addInitScript((values) => {
    // Only on the first load of the context, so reloads keep what the page stored.
    if (sessionStorage.getItem('nolt.e2e.seeded') === '1') return;
    sessionStorage.setItem('nolt.e2e.seeded', '1');
    for (const [name, value] of Object.entries(values)) localStorage.setItem(name, value);
  }, entries);
  for (const script of initScripts) await page.addInitScript(script);
  if (answer) {
    await page.route(`${harness.url}/invoke`, async (route) => {
      let call = {};
      try {
        call = JSON.parse(route.request().postData() ?? '{}');
      } catch {
        // Malformed calls reach the core, which refuses them.
      }
      const envelope = answer(call.cmd, call.args ?? {});
      if (envelope === undefined) await route.continue();
      else await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(envelope) });
    });
  }
  const invokes = [];
  const watchers = new Set();
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/invoke') {
      try {
        invokes.push({ ...JSON.parse(request.postData() ?? '{}'), at: requestStart(request), request });
      } catch {
        // Not a command call.
      }
      for (const watch of watchers) watch();
    }
  });
  /** Resolves with the page's `count`-th call of `cmd` once the page makes it; fails after `ms`. */
  const invoked = (cmd, count = 1, ms = 30000) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        watchers.delete(watch);
        reject(new Error(`the page did not call ${cmd} ${count} time(s) within ${ms} ms`));
      }, ms);
      const watch = () => {
        const call = invokes.filter((entry) => entry.cmd === cmd)[count - 1];
        if (!call) return;
        clearTimeout(timer);
        watchers.delete(watch);
        resolve(call);
      };
      watchers.add(watch);
      watch();
    });
  await page.goto(`${harness.url}/`);
  await page.locator('.app, .app-failure').first().waitFor();
  return { page, context, errors, invokes, invoked, close: () => context.close() };
}

/**
 * Waits until the page's animations and transitions that come to an end (the colour
 * transitions of the last click, a fade) have ended; those that never end (spinners,
 * the shimmer, the panorama's camera) and paused ones are left as they are. Fails after
 * `ms`, naming what still runs.
 */
async function animationsSettled(page, ms = 5000) {
  const running = await page.evaluate(async (ms) => {
    const deadline = performance.now() + ms;
    // Two frames, so the styles of the last input and render apply and their transitions exist.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const ending = () =>
      document.getAnimations().filter((animation) => animation.playState === 'running' && Number.isFinite(animation.effect?.getComputedTiming().endTime));
    for (let left = ms; ending().length > 0; left = deadline - performance.now()) {
      if (left <= 0) {
        return ending().map((animation) => {
          const target = animation.effect?.target;
          const what = animation.animationName ?? animation.transitionProperty ?? animation.id;
          const classes = target?.getAttribute('class')?.trim().split(/\s+/).join('.');
          return `${what} on ${target?.localName ?? '?'}${classes ? `.${classes}` : ''}`;
        });
      }
      let timer;
      await Promise.race([
        Promise.allSettled(ending().map((animation) => animation.finished)),
        new Promise((resolve) => {
          timer = setTimeout(resolve, left);
        }),
      ]);
      clearTimeout(timer);
    }
    return [];
  }, ms);
  if (running.length > 0) throw new Error(`animations still running after ${ms} ms: ${running.join(', ')}`);
}

/** Saves a full-window screenshot as page-<name>-<width>x<height>.png once its animations have ended. */
export async function screenshot(page, name) {
  const { width, height } = page.viewportSize();
  await animationsSettled(page);
  const path = join(artifactsDir(), `page-${name}-${width}x${height}.png`);
  await page.screenshot({ path });
  return path;
}

let dictionary;
/** The dictionary's English for a Polish text, or the text itself (it then stays Polish). */
export function englishOf(polish) {
  if (!dictionary) {
    const source = readFileSync(new URL('../src/shared/dictionary.ts', import.meta.url), 'utf8');
    dictionary = new Map();
    for (const match of source.matchAll(/\[\s*("(?:[^"\\\n]|\\.)*")\s*,\s*("(?:[^"\\\n]|\\.)*")/g)) {
      dictionary.set(JSON.parse(match[1]), JSON.parse(match[2]));
    }
  }
  return dictionary.get(polish) ?? polish;
}
