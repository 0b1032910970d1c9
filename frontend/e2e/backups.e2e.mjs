// The world backups page in headless Chromium against the real core: the closed-game
// tick, a create (verified mark, sizes), a verification that fails after a backup file
// changed on disk (failed mark, the error box and its details) and passes again, the
// recovery box and a recovery into a new instance, the backups folder opened through a
// recording opener. Screenshots of each state go to the artifacts folder.

import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, recordingOpener, screenshot, startHarness, until } from './support.mjs';

let harness;
let browser;
let opener;

before(async () => {
  opener = recordingOpener();
  harness = await startHarness({ settings: { desktopOpener: opener.path } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
  opener?.remove();
});

const button = (scope, name) => scope.getByRole('button', { name, exact: true });
const storedInstances = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('nolt.ui.v1') ?? '{"instances":[]}').instances);

function writeWorld(saves) {
  const files = {
    'Zamek Łódź/level.dat': 'poziom'.repeat(200),
    'Zamek Łódź/region/r.0.0.mca': Buffer.alloc(300 * 1024, 7),
    'Zamek Łódź/playerdata/gracz.dat': 'żółw',
    'Wyspa/level.dat': 'wyspa',
  };
  for (const [path, content] of Object.entries(files)) {
    mkdirSync(dirname(join(saves, path)), { recursive: true });
    writeFileSync(join(saves, path), content);
  }
}

describe('world backups', () => {
  test('create, a failed and a passed verification, recovery and the folder', async () => {
    const profile = { id: 'kopie-e2e', name: 'Światy', version: '1.21.4', loader: 'Fabric', ram: 6 };
    assert.equal((await harness.invoke('nolt_sync_instance', { profile })).ok, null);
    const instancePath = (await harness.invoke('nolt_instance_info', { id: profile.id })).ok.path;
    writeWorld(join(instancePath, 'saves'));
    const store = join(instancePath, '..', '..', 'world-backups', profile.id);

    const { page, errors, close } = await openPage(browser, harness, {
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences: { ram: 4 } }) },
    });
    try {
      await button(page, 'Instancje').click();
      await page.locator('.instance-row', { hasText: 'Światy' }).getByRole('button', { name: 'Otwórz' }).click();
      await page.getByRole('tab', { name: 'Kopie zapasowe', exact: true }).click();
      const panel = page.locator('.world-backups');
      await panel.getByText('Nie ma jeszcze ukończonych kopii tej instancji.').waitFor();
      assert.equal(await button(panel, 'Utwórz kopię').isDisabled(), true, 'create waits for the tick');
      await screenshot(page, 'backups-empty');

      const tick = panel.getByLabel('Minecraft jest zamknięty.');
      await tick.check();
      await button(panel, 'Utwórz kopię').click();
      await panel.getByText('Utworzono i zweryfikowano kopię 4 plików. Oryginalne światy pozostały bez zmian.').waitFor();
      assert.equal(await tick.isChecked(), false, 'the tick is cleared after a create');
      const row = panel.locator('.world-backup-row').first();
      await row.getByText('Sprawdzono teraz').waitFor();
      assert.match(await row.innerText(), /✓/);
      assert.match(await row.innerText(), /1\.21\.4 · Fabric · 4 plików · 30\d(,\d)? KiB/);
      await panel.getByText('1 kopia').waitFor();
      await screenshot(page, 'backups-created');

      const [backupId] = readdirSync(store);
      const victim = join(store, backupId, 'saves', 'Zamek Łódź', 'level.dat');
      const original = readFileSync(victim);
      const changed = Buffer.from(original);
      changed[10] ^= 1;
      writeFileSync(victim, changed);
      await button(row, 'Zweryfikuj').click();
      await row.getByText('Weryfikacja nieudana').waitFor();
      assert.match(await row.innerText(), /!/);
      assert.equal(await button(row, 'Odzyskaj do nowej instancji').isDisabled(), true);
      const alert = panel.getByRole('alert');
      await alert.getByText('Nie używaj niezweryfikowanej kopii do przywracania świata.', { exact: false }).waitFor();
      await alert.getByText('Szczegóły techniczne').click();
      await alert.getByText('Niezgodna suma SHA-256 pliku: Zamek Łódź/level.dat').waitFor();
      await screenshot(page, 'backups-verify-failed');

      writeFileSync(victim, original);
      await button(panel, 'Odśwież').click();
      await row.getByText('Zapisana').waitFor();
      await button(row, 'Zweryfikuj').click();
      await panel.getByText('Zawartość kopii jest zgodna z zapisanym manifestem SHA-256.').waitFor();
      await row.getByText('Sprawdzono teraz').waitFor();

      await button(row, 'Odzyskaj do nowej instancji').click();
      const box = panel.getByRole('dialog', { name: 'Odzyskiwanie świata' });
      await box.getByText('Potwierdź powyżej, że Minecraft jest zamknięty.').waitFor();
      assert.equal(await button(box, 'Zweryfikuj i odzyskaj').isDisabled(), true);
      await screenshot(page, 'backups-recovery-box');
      await tick.check();
      await button(box, 'Zweryfikuj i odzyskaj').click();
      await panel.getByText(/^Utworzono nową instancję: Recovery [0-9a-f]{8}\. Oryginał i kopia pozostały bez zmian\.$/).waitFor();
      assert.equal(await box.count(), 0);
      const recovered = (await storedInstances(page)).find((entry) => entry.id.startsWith('recovery-'));
      assert.ok(recovered, 'the recovered instance is in the page store');
      assert.deepEqual({ ...recovered, id: undefined, name: undefined }, { id: undefined, name: undefined, version: '1.21.4', loader: 'Fabric', ram: 6 });
      const recoveredSaves = join(instancePath, '..', recovered.id, 'saves');
      assert.deepEqual(readFileSync(join(recoveredSaves, 'Zamek Łódź', 'region', 'r.0.0.mca')), Buffer.alloc(300 * 1024, 7));
      await screenshot(page, 'backups-recovered');

      await button(panel, 'Otwórz katalog kopii').click();
      await page.waitForFunction(() => !document.querySelector('.world-backups [role=status]')?.textContent?.includes('Odczyt'));
      await until('the opener to record the folder', () => opener.lines().length > 0, 5000);
      assert.equal(readFileSync(opener.record, 'utf8'), `${join(instancePath, '..', '..', 'world-backups', profile.id)}\n`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('an error box for a failed create, in English too', async () => {
    const profile = { id: 'kopie-blad', name: 'Błąd', version: '1.20.1', loader: 'Vanilla', ram: 4 };
    assert.equal((await harness.invoke('nolt_sync_instance', { profile })).ok, null);
    const { page, errors, close } = await openPage(browser, harness, {
      language: 'en',
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences: { ram: 4 } }) },
      answer: (cmd) => (cmd === 'nolt_world_backup_create' ? { err: 'Pliki zmieniły się podczas kopiowania. Zamknij grę i ponów próbę.' } : undefined),
    });
    try {
      await button(page, 'Instances').click();
      await page.locator('.instance-row', { hasText: 'Błąd' }).getByRole('button', { name: 'Open' }).click();
      await page.getByRole('tab', { name: 'Backups', exact: true }).click();
      const panel = page.locator('.world-backups');
      await panel.getByText('There are no finished backups of this instance yet.').waitFor();
      await panel.getByLabel('Minecraft is closed.').check();
      await button(panel, 'Create backup').click();
      await panel.getByRole('alert').waitFor();
      await screenshot(page, 'backups-error-en');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
