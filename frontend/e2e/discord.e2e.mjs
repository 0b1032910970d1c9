// The Discord consent and setting in headless Chromium against the real core: the
// banner's answer is stored only as the page's rules allow, the native switch follows
// the stored answer at start, and the settings page shows what the core reports.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, screenshot, startHarness } from './support.mjs';

const preferenceKey = 'nolt.discordPresence.v1';
let browser;
let pipes;

before(async () => {
  browser = await launchBrowser();
  // No Discord listens here, so a switched-on presence waits for the game.
  pipes = mkdtempSync(join(tmpdir(), 'nolt-discord-pipes-'));
});

after(async () => {
  await browser?.close();
  rmSync(pipes, { recursive: true, force: true });
});

async function withHarness(body, folder = pipes) {
  const harness = await startHarness({
    settings: { discord_application_id: '1180000000000000042', discordPipeDir: folder, discordTickMs: 50 },
  });
  try {
    await body(harness);
  } finally {
    await harness.stop();
  }
}

const banner = (page) => page.getByRole('region', { name: 'Discord Rich Presence' });
const button = (page, name) => page.getByRole('button', { name, exact: true });
const stored = (page) => page.evaluate((key) => localStorage.getItem(key), preferenceKey);
const panelState = (page) => page.locator('.discord-panel [role="status"]');

describe('Discord consent', () => {
  test('the banner asks on first start; "Włącz Discord" switches on and only then stores "on"', () =>
    withHarness(async (harness) => {
      const { page, errors, close } = await openPage(browser, harness);
      try {
        await banner(page).waitFor();
        await screenshot(page, 'discord-consent');
        assert.equal(await stored(page), null);
        await button(page, 'Włącz Discord').click();
        await banner(page).waitFor({ state: 'detached' });
        assert.equal(await stored(page), 'on');
        assert.deepEqual(await harness.invoke('nolt_discord_status'), { ok: { configured: true, enabled: true, state: 'waiting' } });

        await page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
        await panelState(page).filter({ hasText: 'Oczekiwanie na grę' }).waitFor();
        await page.getByText('Uruchom Minecraft z NOLT, aby wysłać aktywność.').waitFor();
        await screenshot(page, 'discord-panel-waiting');

        await page.getByRole('checkbox', { name: /Udostępniaj aktywność w Discordzie/ }).click();
        await panelState(page).filter({ hasText: 'Wyłączono' }).waitFor();
        assert.equal(await stored(page), 'off');
        assert.deepEqual(await harness.invoke('nolt_discord_status'), { ok: { configured: true, enabled: false, state: 'off' } });
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    }));

  test('"Nie teraz" stores "off" and the banner does not come back after a reload', () =>
    withHarness(async (harness) => {
      const { page, close } = await openPage(browser, harness);
      try {
        await button(page, 'Nie teraz').click();
        await banner(page).waitFor({ state: 'detached' });
        assert.equal(await stored(page), 'off');
        await page.reload();
        await page.locator('.app').waitFor();
        await page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
        await panelState(page).filter({ hasText: 'Wyłączono' }).waitFor();
        assert.equal(await banner(page).count(), 0);
      } finally {
        await close();
      }
    }));

  test('at start the native switch follows the stored answer, both ways', () =>
    withHarness(async (harness) => {
      const on = await openPage(browser, harness, { storage: { [preferenceKey]: 'on' } });
      try {
        await on.page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
        await panelState(on.page).filter({ hasText: 'Oczekiwanie na grę' }).waitFor();
        assert.equal(await banner(on.page).count(), 0);
      } finally {
        await on.close();
      }
      // The same process still has the presence on; a page that stored "off" turns it off.
      const off = await openPage(browser, harness, { storage: { [preferenceKey]: 'off' } });
      try {
        await off.page.waitForFunction(
          async () => (await window.__NOLT_SHELL__.invoke('nolt_discord_status', {})).enabled === false,
        );
        const calls = off.invokes.filter((call) => call.cmd === 'nolt_discord_set_enabled').map((call) => call.args);
        assert.deepEqual(calls, [{ enabled: false }]);
      } finally {
        await off.close();
      }
    }));

  test('storage that cannot be written: switching off still reaches the core and says so', () =>
    withHarness(async (harness) => {
      const failingStorage = () => {
        const original = Storage.prototype.setItem;
        Storage.prototype.setItem = function (name, value) {
          if (name === 'nolt.discordPresence.v1') throw new DOMException('full', 'QuotaExceededError');
          return original.call(this, name, value);
        };
      };
      const { page, close } = await openPage(browser, harness, { storage: { [preferenceKey]: 'on' }, initScripts: [failingStorage] });
      try {
        await page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
        await panelState(page).filter({ hasText: 'Oczekiwanie na grę' }).waitFor();
        await page.getByRole('checkbox', { name: /Udostępniaj aktywność w Discordzie/ }).click();
        await page.locator('.discord-panel [role="alert"]').filter({ hasText: 'Nie można zapisać preferencji Discord.' }).waitFor();
        assert.equal(await stored(page), null);
        assert.deepEqual(await harness.invoke('nolt_discord_status'), { ok: { configured: true, enabled: false, state: 'off' } });
        await screenshot(page, 'discord-panel-storage-error');
      } finally {
        await close();
      }
    }));
});

// A Discord client of the smallest kind on discord-ipc-0: it answers the handshake
// with READY and every request with its own nonce, and counts the activities it was sent.
async function startDiscord(folder) {
  const seen = [];
  const server = createServer((socket) => {
    let buffer = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      while (buffer.length >= 8 && buffer.length >= 8 + buffer.readUInt32LE(4)) {
        const opcode = buffer.readUInt32LE(0);
        const body = JSON.parse(buffer.subarray(8, 8 + buffer.readUInt32LE(4)).toString('utf8'));
        buffer = buffer.subarray(8 + buffer.readUInt32LE(4));
        const answer = opcode === 0 ? { cmd: 'DISPATCH', data: { v: 1 }, evt: 'READY' } : { cmd: 'SET_ACTIVITY', data: {}, evt: null, nonce: body.nonce };
        if (opcode === 1) seen.push(body.args.activity);
        const text = Buffer.from(JSON.stringify(answer));
        const header = Buffer.alloc(8);
        header.writeUInt32LE(1, 0);
        header.writeUInt32LE(text.length, 4);
        socket.write(Buffer.concat([header, text]));
      }
    });
    socket.on('error', () => undefined);
  });
  await new Promise((resolve) => server.listen(join(folder, 'discord-ipc-0'), resolve));
  return { seen, close: () => new Promise((resolve) => server.close(resolve)) };
}

describe('Discord panel with a game', () => {
  test('shows the shared activity while the game runs, and waits again once it has ended', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'nolt-discord-live-'));
    const discord = await startDiscord(folder);
    try {
      await withHarness(async (harness) => {
        const { page, errors, close } = await openPage(browser, harness, { storage: { [preferenceKey]: 'on' } });
        try {
          await page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
          await panelState(page).filter({ hasText: 'Oczekiwanie na grę' }).waitFor();
          assert.deepEqual(await harness.invoke('harness:set-game-state', { state: 'running', startedAt: 1_767_100_000_000 }), { ok: null });
          await button(page, 'Odśwież stan Discorda').click();
          await panelState(page).filter({ hasText: 'Aktywność udostępniana' }).waitFor();
          await page.getByText('Discord potwierdził odbiór aktywności gry. Widoczność zależy od ustawień prywatności Discorda.').waitFor();
          assert.equal(discord.seen[0].timestamps.start, 1_767_100_000);
          await screenshot(page, 'discord-panel-connected');

          assert.deepEqual(await harness.invoke('harness:set-game-state', { state: 'exited' }), { ok: null });
          await page.waitForFunction(async () => (await window.__NOLT_SHELL__.invoke('nolt_discord_status', {})).state === 'waiting');
          await button(page, 'Odśwież stan Discorda').click();
          await panelState(page).filter({ hasText: 'Oczekiwanie na grę' }).waitFor();
          assert.equal(discord.seen.at(-1), null);
          assert.deepEqual(errors, []);
        } finally {
          await close();
        }
      }, folder);
    } finally {
      await discord.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
