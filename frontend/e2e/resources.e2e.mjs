// The resource and shader pack catalogs in headless Chromium against the real core and
// the fake Modrinth catalog of `nolt-resource-fakes` (built beside nolt-harness): the
// texture packs page with its sorts, versions, the confirmation tick that clears when
// the version changes and the install into the instance; a release that needs another
// pack; the instance's resources page with both kinds and the shader install.
// Screenshots of each state go to the artifacts folder.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness, until } from './support.mjs';

const missing = fakesProgramMissing('nolt-resource-fakes');

let catalog;
let harness;
let browser;

before(async () => {
  if (missing) return;
  catalog = await startFakesProgram('nolt-resource-fakes');
  harness = await startHarness({ settings: catalog.settings });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
  await catalog?.stop();
});

const button = (scope, name) => scope.getByRole('button', { name, exact: true });
const profile = { id: 'zasoby-e2e', name: 'Tekstury', version: '1.21.1', loader: 'Vanilla', ram: 4 };

async function preparedInstance() {
  assert.equal((await harness.invoke('nolt_sync_instance', { profile })).ok, null);
  return (await harness.invoke('nolt_instance_info', { id: profile.id })).ok.path;
}

describe('resource and shader packs', { skip: missing }, () => {
  test('texture packs: sorts, versions, the tick, the dependency warning and the install', async () => {
    const instancePath = await preparedInstance();
    const { page, errors, close } = await openPage(browser, harness, {
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences: { ram: 4 } }) },
    });
    try {
      await button(page, 'Odkrywaj').click();
      await page.getByRole('tablist', { name: 'Odkrywaj' }).getByRole('tab', { name: 'Paczki tekstur' }).click();
      const browserPanel = page.locator('.resource-browser');
      await browserPanel.getByText('Odkrywaj paczki zasobów').waitFor();
      await browserPanel.getByText('Faithful 32x').waitFor();
      assert.match(await browserPanel.innerText(), /Tekstury · MC 1\.21\.1/);
      assert.match(await browserPanel.innerText(), /Faithful Team · 12\s345\s678 ↓/);
      assert.equal(await browserPanel.getByText('Shadery wymagają', { exact: false }).count(), 0);
      assert.equal(await button(browserPanel, 'Poprzednia').isDisabled(), true);
      await screenshot(page, 'resources-textures');

      const sort = browserPanel.getByLabel('Sortowanie');
      assert.deepEqual(await sort.locator('option').allInnerTexts(), ['Automatycznie', 'Najpopularniejsze', 'Najnowsze', 'Ostatnio aktualizowane']);
      await sort.selectOption('updated');
      await browserPanel.getByText('Faithful 32x').waitFor();
      const sorts = async () => (await catalog.send({ sorts: {} })).sorts;
      await until('the catalog to be asked by update time', async () => (await sorts()).includes('updated'), 5000);
      assert.deepEqual(await sorts(), ['downloads', 'updated'], 'auto with an empty query asks for the most downloaded');

      // A release that needs another pack: a warning and nothing to download.
      await browserPanel.locator('.mod-market-row', { hasText: 'Stay True' }).getByRole('button', { name: 'Wybierz wersję' }).click();
      await browserPanel.getByText('Wydanie zasobów wymaga ręcznego rozwiązania zależności.').waitFor();
      assert.equal(await button(browserPanel, 'Pobierz paczkę').count(), 0);
      assert.equal(await browserPanel.getByRole('checkbox').count(), 0);
      await screenshot(page, 'resources-dependency-warning');
      await button(browserPanel, '← Wróć do wyników').click();

      await browserPanel.locator('.mod-market-row', { hasText: 'Faithful 32x' }).getByRole('button', { name: 'Wybierz wersję' }).click();
      const versions = browserPanel.getByLabel('Wersja wydania');
      await versions.waitFor();
      assert.deepEqual(await versions.locator('option').allInnerTexts(), [
        'Faithful-32x-1.21.1 · Faithful-32x-1.21.1.zip',
        'Faithful-32x-1.21 · Faithful-32x-1.21.zip',
      ]);
      assert.match(await browserPanel.innerText(), /0,2 MiB · SHA-512 · MC 1\.21\.1/);
      const tick = browserPanel.getByLabel('Potwierdzam pobranie tej paczki ZIP do wybranej instancji.');
      const download = button(browserPanel, 'Pobierz paczkę');
      assert.equal(await download.isDisabled(), true, 'the download waits for the tick');
      await tick.check();
      assert.equal(await download.isDisabled(), false);
      await screenshot(page, 'resources-confirmed');
      await versions.selectOption({ label: 'Faithful-32x-1.21 · Faithful-32x-1.21.zip' });
      assert.equal(await tick.isChecked(), false, 'another version clears the tick');
      assert.equal(await download.isDisabled(), true);
      await tick.check();
      await download.click();
      await browserPanel.getByText('Paczka zapisana w instancji').waitFor();
      await browserPanel.getByText('Aktywuj paczkę w ustawieniach Minecrafta.').waitFor();
      assert.equal(await versions.isDisabled(), true, 'the version list is locked after the install');
      assert.ok(existsSync(join(instancePath, 'resourcepacks', 'Faithful-32x-1.21.zip')));
      await screenshot(page, 'resources-installed');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('the instance resources page: both kinds, a shader pack installed and shown among the own files', async () => {
    const instancePath = await preparedInstance();
    const { page, errors, close } = await openPage(browser, harness, {
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences: { ram: 4 } }) },
    });
    try {
      await button(page, 'Instancje').click();
      await page.locator('.instance-row', { hasText: 'Tekstury' }).getByRole('button', { name: 'Otwórz' }).click();
      await page.getByRole('tab', { name: 'Zasoby', exact: true }).click();
      await button(page, 'Dodaj zasoby').click();
      const kinds = page.getByRole('group', { name: 'Rodzaj zasobów' });
      assert.equal(await button(kinds, 'Paczki zasobów').getAttribute('aria-pressed'), 'true');
      const browserPanel = page.locator('.resource-browser');
      await browserPanel.getByText('Faithful 32x').waitFor();
      await button(kinds, 'Shadery').click();
      await browserPanel.getByText('Odkrywaj shadery').waitFor();
      await browserPanel.getByText('Shadery wymagają zgodnego silnika shaderów (np. Iris). Pobranie paczki nie instaluje tego silnika ani nie włącza shaderów.').waitFor();
      await browserPanel.getByText('Complementary Shaders').waitFor();
      await screenshot(page, 'resources-shaders');
      await button(browserPanel, 'Wybierz wersję').click();
      await browserPanel.getByLabel('Potwierdzam pobranie tej paczki ZIP do wybranej instancji.').check();
      await button(browserPanel, 'Pobierz paczkę').click();
      await browserPanel.getByText('ComplementaryReimagined_r5.1.zip', { exact: true }).waitFor();
      assert.ok(existsSync(join(instancePath, 'shaderpacks', 'ComplementaryReimagined_r5.1.zip')));
      await screenshot(page, 'resources-shader-installed');
      await button(browserPanel, 'Moje zasoby').click();
      await page.getByRole('tab', { name: 'Shadery (1)' }).click();
      await page.locator('.instance-resources').getByText('ComplementaryReimagined_r5.1.zip').first().waitFor();
      await screenshot(page, 'resources-own-files');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
