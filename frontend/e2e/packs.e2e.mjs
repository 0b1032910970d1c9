// The modpack browser in headless Chromium against the real core: the search with the
// game-version filter, the pack's details with only Fabric 1.21.x versions to prepare,
// the plan with a proposed name beside an existing instance, an install cancelled while
// a download stalls, and the install again that opens the new instance with a notice.
// The outside services are the fake Modrinth of `nolt-pack-fakes` (built beside
// nolt-harness), which the core reaches through its settings.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness, until } from './support.mjs';

const missing = fakesProgramMissing('nolt-pack-fakes');

const button = (scope, name) => scope.getByRole('button', { name, exact: true });
const heading = (page) => page.locator('.page-heading h1');

const catalog = {
  latest: { release: '1.21.1', snapshot: '1.21.1' },
  versions: ['1.21.1', '1.21', '1.20.1'].map((id, index) => ({
    id,
    type: 'release',
    url: `https://piston-meta.mojang.com/v1/packages/${String(index).repeat(40)}/${id}.json`,
    sha1: String(index).repeat(40),
    releaseTime: '2024-08-08T12:24:45+00:00',
  })),
  fetchedAt: new Date().toISOString(),
};
// An instance already named like the pack, so the browser proposes "Test Pack 2".
const store = {
  instances: [{ id: 'existing', name: 'test pack', version: '1.21.1', loader: 'Vanilla', ram: 4 }],
  preferences: { accent: '#ff8a24', ram: 6, compact: false, motion: false, panorama: 'still' },
};

describe('modpack browser', { skip: missing }, () => {
  let fakes;
  let harness;
  let browser;
  before(async () => {
    fakes = await startFakesProgram('nolt-pack-fakes');
    harness = await startHarness({ settings: fakes.settings });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await harness?.stop();
    await fakes?.stop();
  });

  test('searches, lists versions, plans, cancels and installs a pack as a new instance', async () => {
    const { page, invokes, errors, close } = await openPage(browser, harness, {
      storage: { 'nolt.catalog.v1': JSON.stringify(catalog), 'nolt.ui.v1': JSON.stringify(store) },
    });
    try {
      await button(page, 'Odkrywaj').click();
      await page.getByRole('tablist', { name: 'Odkrywaj' }).getByRole('tab', { name: 'Paczki modów' }).click();
      const rows = page.locator('.pack-browser .mod-market-row');
      await until('the first results', async () => (await rows.count()) === 2);
      assert.equal(await page.locator('.mod-results-head').innerText(), 'Paczki modów\n2 projektów');
      const searches = () => invokes.filter((entry) => entry.cmd === 'nolt_pack_search').map((entry) => entry.args);
      assert.deepEqual(searches(), [{ query: '', offset: 0, sort: 'downloads', game: '', loader: 'fabric' }]);
      await screenshot(page, 'packs-search');

      // Without a game filter the core also lists the Fabric 1.20.1 version; it cannot be prepared.
      await button(rows.first(), 'Szczegóły paczki Test Pack').click();
      const dialog = page.getByRole('dialog', { name: 'Szczegóły paczki Test Pack' });
      const releases = dialog.locator('.pack-release-row');
      await until('the versions', async () => (await releases.count()) === 2);
      assert.equal(await releases.locator('button').count(), 1, 'only the Fabric 1.21.1 version can be prepared');
      assert.match(await releases.nth(1).innerText(), /2,3 MiB \(archiwum\)/);
      await screenshot(page, 'packs-details');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });

      await page.getByLabel('Wersja gry paczek').selectOption('1.21.1');
      await until('the filtered results', async () => (await rows.count()) === 1 && !(await page.locator('.mod-results-head').innerText()).includes('Wyszukiwanie'));
      assert.deepEqual(searches().at(-1), { query: '', offset: 0, sort: 'downloads', game: '1.21.1', loader: 'fabric' });
      assert.deepEqual(await rows.first().locator('.tag').allInnerTexts(), ['MC 1.21.1', 'Fabric']);
      await button(rows.first(), 'Szczegóły paczki Test Pack').click();
      await until('the filtered versions', async () => (await releases.count()) === 1);
      assert.deepEqual(
        invokes.filter((entry) => entry.cmd === 'nolt_pack_versions').map((entry) => entry.args),
        [
          { projectId: 'PACKPRJ1', game: '', loader: 'fabric' },
          { projectId: 'PACKPRJ1', game: '1.21.1', loader: 'fabric' },
        ],
      );

      await button(releases.first(), 'Przygotuj').click();
      const plan = dialog.locator('.pack-plan');
      await plan.waitFor();
      assert.equal(await plan.getByLabel('Nazwa instancji').inputValue(), 'Test Pack 2');
      assert.match(await plan.innerText(), /Plan nowej instancji 5 plików/);
      assert.match(await plan.innerText(), /Pominięto: 1 opcjonalnych, 1 tylko serwerowych\./);
      await screenshot(page, 'packs-plan');

      // The second download stalls: the install shows its progress and is cancelled.
      await fakes.send({ stall: true });
      await button(dialog, 'Przygotuj paczkę').click();
      const progress = dialog.locator('.pack-progress');
      await until('one file written', async () => (await progress.count()) === 1 && (await progress.innerText()).includes('1 / 5 plików'));
      assert.match(await progress.innerText(), /Pobieranie wymaganych plików paczki…/);
      await screenshot(page, 'packs-progress');
      const polls = invokes.filter((entry) => entry.cmd === 'nolt_pack_progress').map((entry) => entry.at);
      assert.ok(polls.length >= 2);
      for (let i = 1; i < polls.length; i += 1) assert.ok(polls[i] - polls[i - 1] >= 450, `progress read ${polls[i] - polls[i - 1]} ms after the last`);
      await button(dialog, 'Anuluj pobieranie').click();
      await dialog.locator('.mod-action-error').waitFor();
      assert.equal(await dialog.locator('.mod-action-error').innerText(), 'Instalacja paczki anulowana.');
      assert.equal((await harness.invoke('nolt_pack_progress')).ok.state, 'cancelled');
      await screenshot(page, 'packs-cancelled');

      await fakes.send({ release: true });
      await button(dialog, 'Przygotuj paczkę').click();
      await until('the instances page', async () => (await heading(page).innerText()) === 'Instancje');
      assert.equal(await page.locator('.toast').innerText(), 'Przygotowano 5 plików paczki. Gra i dokładny Fabric Loader pozostają do przygotowania.');
      const install = invokes.filter((entry) => entry.cmd === 'nolt_pack_install').at(-1).args;
      assert.equal(install.archiveSha, fakes.info.archiveSha);
      assert.equal(install.ram, 6);
      assert.equal(install.name, 'Test Pack 2');
      const stored = await page.evaluate(() => ({
        instances: JSON.parse(localStorage.getItem('nolt.ui.v1')).instances,
        last: localStorage.getItem('nolt.last-instance.v1'),
      }));
      const made = stored.instances.find((entry) => entry.id === install.id);
      assert.deepEqual(made, { id: install.id, name: 'Test Pack 2', version: '1.21.1', loader: 'Fabric', ram: 6, fabricVersion: '0.16.14' });
      assert.equal(stored.last, install.id);
      const info = (await harness.invoke('nolt_instance_info', { id: install.id })).ok;
      assert.equal(info.prepared, true);
      assert.equal(readFileSync(join(info.path, 'config', 'test.toml'), 'utf8'), 'from client overrides\n');
      assert.equal(JSON.parse(readFileSync(join(info.path, 'nolt-pack.json'), 'utf8')).fabricVersion, '0.16.14');
      await screenshot(page, 'packs-installed');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
