// The files the settings pages write, in headless Chromium against the real core: the
// profiles export, the diagnostics report and the migration export arrive under their
// names with their contents, and a migration import restores the same store in another
// installation's storage (a fresh browser context), after offering a copy of its data.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, startHarness } from './support.mjs';

let harness;
let browser;

before(async () => {
  harness = await startHarness();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
});

const migrationKeys = ['nolt.ui.v1', 'nolt.skin.preview.v1', 'nolt.skins.library.v1', 'nolt.locale.v1', 'nolt.last-instance.v1'];
const preferences = { accent: '#3366ff', ram: 6, compact: true, motion: false, panorama: 'evening' };

// The smallest picture the skin rule accepts: PNG signature and a 64 × 64 header.
const skinPng = Buffer.from([
  137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 64, 0, 0, 0, 64, 8, 6, 0, 0, 0, 0, 0, 0, 0,
]).toString('base64');

function sourceStorage() {
  const store = {
    instances: [
      { id: 'alpha', name: 'Świat Alfa', version: '1.21.4', loader: 'Fabric', ram: 6, favorite: true, lastPlayed: 1_700_000_000_000, playtimeMs: 90_000 },
      { id: 'beta', name: 'Beta', version: '1.20.1', loader: 'Vanilla', ram: 4, icon: 'cpu' },
    ],
    preferences,
  };
  return {
    'nolt.ui.v1': JSON.stringify(store),
    'nolt.skin.preview.v1': JSON.stringify({ png: skinPng, slim: true }),
    'nolt.skins.library.v1': JSON.stringify([{ id: 'skin-1', name: 'Mój skin', skin: { png: skinPng, slim: false } }]),
    'nolt.last-instance.v1': 'beta',
  };
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

async function saved(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), text: await readFile(await download.path(), 'utf8') };
}

function storedValues(page) {
  return page.evaluate((keys) => Object.fromEntries(keys.map((key) => [key, localStorage.getItem(key)])), migrationKeys);
}

describe('files of the tools page', () => {
  test('the profiles export and the diagnostics report arrive with their names and contents', async () => {
    const { page, errors, close } = await openPage(browser, harness, { storage: sourceStorage() });
    try {
      await button(page, 'Ustawienia').click();
      await button(page, 'Zaawansowane').click();
      await page.locator('.ux-advanced-links').getByRole('button', { name: 'Diagnostyka' }).click();

      const profiles = await saved(page, () => button(page, 'Eksportuj ustawienia i profile').click());
      assert.equal(profiles.name, 'nolt-profiles.json');
      const inMemory = JSON.parse(sourceStorage()['nolt.ui.v1']);
      assert.equal(profiles.text, JSON.stringify(inMemory, null, 2));
      await page.getByRole('status').filter({ hasText: 'Przygotowano eksport profili.' }).waitFor();

      const report = await saved(page, () => button(page, 'Pobierz raport diagnostyczny').click());
      assert.equal(report.name, 'nolt-diagnostics.json');
      const expected = {
        format: 1,
        launcher: 'NOLT Client',
        version: '1.0.0',
        scope: 'app',
        profiles: 2,
        localStorageAvailable: true,
        catalogEntries: null,
        panorama: 'evening',
      };
      assert.equal(report.text, `${JSON.stringify(expected, null, 2)}\n`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('data migration', () => {
  test('an export imported into another storage restores the same store, after a copy of the old data', async () => {
    const source = await openPage(browser, harness, { storage: sourceStorage() });
    let exported;
    try {
      await button(source.page, 'Ustawienia').click();
      exported = await saved(source.page, () => button(source.page, 'Eksportuj dane migracji').click());
      assert.equal(exported.name, 'nolt-migration.json');
      const file = JSON.parse(exported.text);
      assert.deepEqual(Object.keys(file), ['format', 'product', 'values']);
      assert.equal(file.product, 'NOLT local migration');
      assert.deepEqual(Object.keys(file.values), migrationKeys);
      assert.equal(await source.page.getByText('Zachowaj plik migracji w bezpiecznym miejscu.').count(), 1);
    } finally {
      await source.close();
    }

    const oldStore = { instances: [{ id: 'ALPHA', name: 'Stara', version: '1.21', loader: 'Quilt', ram: 2 }], preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'animated' } };
    const target = await openPage(browser, harness, { storage: { 'nolt.ui.v1': JSON.stringify(oldStore) } });
    try {
      const { page } = target;
      await button(page, 'Ustawienia').click();
      page.once('dialog', (dialog) => dialog.accept());
      const reloaded = page.waitForEvent('load');
      const before = await saved(page, () =>
        page.locator('input[type="file"]').setInputFiles({ name: 'nolt-migration.json', mimeType: 'application/json', buffer: Buffer.from(exported.text) }),
      );
      assert.equal(before.name, 'nolt-before-migration.json');
      assert.deepEqual(JSON.parse(before.text).values['nolt.ui.v1'], JSON.stringify({
        instances: [{ ...oldStore.instances[0], example: false }],
        preferences: oldStore.preferences,
      }));
      await reloaded;
      await page.locator('.app').waitFor();

      // The existing "ALPHA" keeps its place; the incoming "alpha" is the same id and is dropped.
      const values = await storedValues(page);
      const incoming = JSON.parse(exported.text).values;
      const store = JSON.parse(values['nolt.ui.v1']);
      assert.deepEqual(store.instances.map((profile) => profile.id), ['ALPHA', 'beta']);
      assert.deepEqual(store.preferences, preferences);
      for (const key of migrationKeys.slice(1)) assert.equal(values[key], incoming[key], key);
      assert.equal(await page.locator('.subpage').count(), 0, 'the reloaded page opens home');
      assert.equal(await page.locator('.instance-row').count(), 2);
    } finally {
      await target.close();
    }
  });

  test('a declined or broken import writes and downloads nothing', async () => {
    const { page, close } = await openPage(browser, harness, { storage: sourceStorage() });
    try {
      await button(page, 'Ustawienia').click();
      const before = await storedValues(page);
      const downloads = [];
      page.on('download', (download) => downloads.push(download.suggestedFilename()));
      const input = page.locator('input[type="file"]');
      const file = (text) => ({ name: 'nolt-migration.json', mimeType: 'application/json', buffer: Buffer.from(text) });

      const declined = new Promise((resolve) => page.once('dialog', (dialog) => dialog.dismiss().then(resolve)));
      await input.setInputFiles(file('{"format":1,"product":"NOLT local migration","values":{"nolt.locale.v1":"en"}}'));
      await declined;
      // Two frames after the answer: whatever the declined import would show is rendered.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.getByRole('status').filter({ hasText: 'Migracja' }).count(), 0);

      await input.setInputFiles(file('{"format":2,"product":"NOLT local migration","values":{}}'));
      await page.getByText('Migracja nie powiodła się. Zachowaj plik źródłowy i kopię ustawień.').waitFor();
      assert.deepEqual(await storedValues(page), before);
      assert.deepEqual(downloads, []);
    } finally {
      await close();
    }
  });
});
