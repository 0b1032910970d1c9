// Play in headless Chromium against the real core: the game files and Java installed
// through the queue and the player signed in (nolt-launch-fakes plays Mojang, Adoptium
// and the sign-in services), the home page's Play button starts the fake runtime's
// game, the resume card follows it while it runs and after it exits, and the readiness
// dialog checks the instance and starts it again; the launch history lands in the store.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness, until } from './support.mjs';

const missing = fakesProgramMissing('nolt-launch-fakes');
const keyring = process.env.NOLT_IN_DBUS ? false : 'signing in needs the D-Bus session with an unlocked keyring of scripts/test';

const startFakes = () => startFakesProgram('nolt-launch-fakes');

const alpha = { id: 'alpha', name: 'Alfa', version: '1.21.4', loader: 'Vanilla', ram: 4 };
const storeOf = (instances) =>
  JSON.stringify({ instances, preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'minimal' } });
const button = (scope, name) => scope.getByRole('button', { name, exact: true });
// The page prepares the stored instances' folders at start, one after the other.
const prepared = (harness, id) =>
  until(`instance ${id} prepared`, async () => (await harness.invoke('nolt_instance_info', { id })).ok?.prepared === true, 60000);

describe('play and launch readiness', { skip: missing || keyring }, () => {
  let fakes;
  let harness;
  let browser;

  before(async () => {
    fakes = await startFakes();
    harness = await startHarness({ settings: fakes.settings });
    browser = await launchBrowser();
    // What a player does before Play: the game files, the Java they need, the sign-in.
    for (const [kind, version] of [['vanilla', fakes.info.version], ['java', '']]) {
      const submitted = await harness.invoke('nolt_queue_submit', { kind, version });
      assert.ok(submitted.ok, JSON.stringify(submitted));
    }
    await until('the game files and Java', async () => {
      const jobs = (await harness.invoke('nolt_queue_status')).ok ?? [];
      return jobs.length === 2 && jobs.every((job) => job.state === 'done');
    }, 60000);
    const signedIn = await harness.invoke('nolt_account_sign_in', {});
    assert.equal(signedIn.ok?.signedIn, true, JSON.stringify(signedIn));
  });

  after(async () => {
    await browser?.close();
    await harness?.stop();
    await fakes?.stop();
  });

  test('Play on the home page runs the game; the resume card follows it and the store records the launch', async () => {
    await fakes.send({ game: 'wait', code: 0 });
    const { page, errors, close } = await openPage(browser, harness, { storage: { 'nolt.ui.v1': storeOf([alpha]) } });
    try {
      const row = page.locator('.instance-row').filter({ hasText: 'Alfa' });
      await button(row, 'Graj').waitFor();
      await prepared(harness, 'alpha');
      // Play is enabled once the first poll brought the game and account states.
      await until('the Play button', async () => button(row, 'Graj').isEnabled(), 60000);
      await button(row, 'Graj').click();
      await until('the game to run', async () => (await harness.invoke('nolt_game_status')).ok?.state === 'running', 60000);
      const card = page.locator('.resume-card');
      await card.filter({ hasText: 'Aktywna sesja' }).filter({ hasText: 'Minecraft działa' }).waitFor();
      await button(row, 'Gra aktywna').waitFor();
      assert.equal(await button(row, 'Gra aktywna').isDisabled(), true);
      await page.getByText('Przygotowanie procesu').waitFor();
      await screenshot(page, 'launch-home-running');

      await fakes.send({ release: true });
      await card.filter({ hasText: 'Wróć do gry' }).waitFor();
      await button(card, 'Graj ponownie').waitFor();
      await screenshot(page, 'launch-home-after');
      const status = (await harness.invoke('nolt_game_status')).ok;
      assert.equal(status.state, 'exited');
      const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('nolt.ui.v1')));
      const profile = stored.instances.find((entry) => entry.id === 'alpha');
      assert.equal(profile.lastPlayed, status.startedAt);
      assert.deepEqual(profile.launchHistory, [status.startedAt]);
      await until('the play session to be counted', async () => {
        const again = JSON.parse(await page.evaluate(() => localStorage.getItem('nolt.ui.v1')));
        return again.instances.find((entry) => entry.id === 'alpha').sessionCount === 1;
      }, 60000);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('the readiness dialog checks every row, starts the game and shows how it ended', async () => {
    await fakes.send({ game: 'wait', code: 3 });
    const { page, errors, close } = await openPage(browser, harness, { storage: { 'nolt.ui.v1': storeOf([alpha]) } });
    try {
      await prepared(harness, 'alpha');
      await page.locator('.instance-row').filter({ hasText: 'Alfa' }).locator('.instance-open').click();
      await button(page.locator('.ux-overview'), 'Sprawdź gotowość').click();
      const dialog = page.getByRole('dialog');
      await dialog.getByText('Gotowość do uruchomienia').waitFor();
      await button(dialog, 'Sprawdź gotowość').click();
      await dialog.getByText('Pliki i Java gotowe.').waitFor({ timeout: 60000 });
      assert.equal(await dialog.locator('.launch-indicator.ok').count(), 4);
      await dialog.getByText('Java 21.0.3+9-LTS — test java -version poprawny').waitFor();
      await screenshot(page, 'launch-readiness-checked');

      await until('the launch button', async () => button(dialog, 'Uruchom grę').isEnabled(), 60000);
      await button(dialog, 'Uruchom grę').click();
      await dialog.getByText(/Proces Minecraft został uruchomiony\. \d+\.\d\d s/).waitFor();
      await button(dialog, 'Minecraft działa').waitFor();
      await screenshot(page, 'launch-readiness-running');
      await fakes.send({ release: true });
      await dialog.getByText('Proces Minecraft zakończył się błędem. 3').waitFor();
      await button(dialog, 'Uruchom grę').waitFor();
      await screenshot(page, 'launch-readiness-ended');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
