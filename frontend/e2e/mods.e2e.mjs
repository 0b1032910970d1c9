// The mod views in headless Chromium against the real core and the fake Modrinth of
// `nolt-mod-page-fakes` (built beside nolt-harness): the debounced search that never
// overlaps and ranks exact titles first, paging, the detail dialog's focus and Escape,
// the versions, the plan with its dependencies and the incompatibility tick, the install
// written into the instance, the hits marked installed, and the compatibility card in
// the instance's mod library.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness, until } from './support.mjs';

const missing = fakesProgramMissing('nolt-mod-page-fakes');

async function startFakes() {
  const fakes = await startFakesProgram('nolt-mod-page-fakes');
  return {
    settings: fakes.settings,
    searches: () => fakes.send({ searches: true }),
    reset: () => fakes.post({ reset: true }),
    stop: fakes.stop,
  };
}

const button = (scope, name) => scope.getByRole('button', { name, exact: true });
const profile = { id: 'mods-e2e', name: 'Modded', version: '1.21.1', loader: 'Fabric', ram: 4 };
const preferences = { accent: '#ff8a24', ram: 4, compact: false, motion: false, panorama: 'still' };

let fakes;
let harness;
let browser;

before(async () => {
  if (missing) return;
  fakes = await startFakes();
  harness = await startHarness({ settings: fakes.settings });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
  await fakes?.stop();
});

describe('mod discovery', { skip: missing }, () => {
  test('search, paging, details, plan and install, then the instance library and its compatibility card', async () => {
    const { page, errors, close } = await openPage(browser, harness, {
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences }) },
    });
    const resultsHead = page.locator('.mod-results-head');
    const titles = () => page.locator('.mod-market-row .mod-hit-title b').allInnerTexts();
    const settled = (heading, count) =>
      until(`the results "${heading}"`, async () => {
        const text = await resultsHead.innerText();
        return text.startsWith(heading) && text.includes(count);
      });
    try {
      await button(page, 'Odkrywaj').click();
      await settled('Popularne mody', '40 projektów');
      assert.equal(await page.locator('.mod-market-row').count(), 18);
      assert.deepEqual((await fakes.searches()).queries, [['', 0, 'downloads']]);

      // Typing: nothing goes out before a pause; a search started meanwhile is waited for.
      const field = page.getByLabel('Szukaj na Modrinth');
      await field.pressSequentially('sod', { delay: 40 });
      await until('the search for "sod" to go out', async () => (await fakes.searches()).count === 2);
      await field.pressSequentially('ium', { delay: 40 });
      await settled('Wyniki dla „sodium”', '4 projektów');
      const typed = await fakes.searches();
      assert.deepEqual(typed.queries.slice(1), [
        ['sod', 0, 'relevance'],
        ['sodium', 0, 'relevance'],
      ]);
      assert.deepEqual(await titles(), ['Sodium', 'Sodium Extra', "Reese's Sodium Options", 'Indium']);

      // Paging through the 40 popular mods.
      await button(page, 'Wyczyść wyszukiwanie').click();
      await settled('Popularne mody', '40 projektów');
      const next = button(page, 'Następna ›');
      const previous = button(page, '‹ Poprzednia');
      assert.equal(await previous.isDisabled(), true);
      await next.click();
      await until('page 2', async () => (await page.locator('.mod-paging').innerText()).includes('Strona 2') && (await page.locator('.mod-market-row').count()) === 18 && !(await resultsHead.innerText()).includes('Wyszukiwanie'));
      // A page change brings the top of the browser into view, below the top bar.
      const panelTop = () => page.locator('.modrinth-panel').evaluate((panel) => panel.getBoundingClientRect().top);
      const top = await panelTop();
      assert.ok(top >= 65 && top <= 100, `the browser's top is at ${top} px after a page change`);
      await next.click();
      await until('page 3', async () => (await page.locator('.mod-market-row').count()) === 4 && !(await resultsHead.innerText()).includes('Wyszukiwanie'));
      assert.equal(await next.isDisabled(), true);
      await previous.click();
      await until('page 2 again', async () => (await page.locator('.mod-market-row').count()) === 18 && !(await resultsHead.innerText()).includes('Wyszukiwanie'));
      const offsets = (await fakes.searches()).queries.slice(-4).map(([query, offset]) => [query, offset]);
      assert.deepEqual(offsets, [['', 0], ['', 18], ['', 36], ['', 18]]);

      // The detail dialog takes the focus and gives it back on Escape.
      await field.fill('sodium');
      await settled('Wyniki dla „sodium”', '4 projektów');
      const details = button(page, 'Szczegóły moda Sodium');
      await details.click();
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      await until('the close button to take the focus', () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') === 'Zamknij szczegóły'));
      // Escape closes once the version list has arrived (it is ignored while an action runs).
      await until('the versions to arrive', async () => (await dialog.locator('.mod-version').count()) === 2);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Szczegóły moda Sodium');

      // Versions, newest first and chosen; the plan with its dependencies in order.
      await details.click();
      const choices = dialog.locator('.mod-version');
      await until('the versions', async () => (await choices.count()) === 2);
      assert.match(await choices.nth(0).innerText(), /^1\.0\.SODIUM06\n[\s\S]*2 zależn\.\nNajnowsze$/);
      assert.match(await choices.nth(1).innerText(), /^1\.0\.SODIUM05\n[\s\S]*Stabilne$/);
      assert.equal(await choices.nth(0).locator('input').isChecked(), true);
      assert.equal(await dialog.locator('.mod-file .file-name').innerText(), 'sodium-fabric-0.6.0.jar');
      await button(dialog, 'Przygotuj instalację').click();
      const items = dialog.locator('.mod-plan-item');
      await until('the plan', async () => (await items.count()) === 4);
      const planned = await items.allInnerTexts();
      assert.deepEqual(
        planned.map((text) => text.split('\n')[0]),
        ['Cloth Config', 'Architectury', 'Kotlin for Fabric', 'Sodium'],
      );
      assert.match(planned[0], /Wymagana zależność/);
      assert.match(planned[3], /Wybrany mod/);
      const install = button(dialog, 'Zainstaluj (4)');
      assert.equal(await install.isDisabled(), true, 'the incompatibility must be acknowledged first');
      assert.match(await dialog.locator('.mod-ack').innerText(), /^1 deklaracji potencjalnej niezgodności/);
      await screenshot(page, 'mod-plan');
      await dialog.locator('.mod-ack input').check();
      await install.click();
      await dialog.locator('.mod-installed').waitFor();
      assert.equal(await dialog.locator('.mod-installed').innerText(), 'Gotowe! Zweryfikowano 4 plików.\n4 pobrano · 0 już na dysku');
      await button(dialog, 'Zamknij').click();
      await dialog.waitFor({ state: 'detached' });

      // The installed files are on disk, and the listed hit is marked.
      const info = (await harness.invoke('nolt_instance_info', { id: profile.id })).ok;
      assert.deepEqual(
        info.mods.map((mod) => `${mod.name} ${mod.enabled}`),
        ['architectury-13.0.jar true', 'cloth-config-15.0.jar true', 'fabric-language-kotlin-1.12.jar true', 'sodium-fabric-0.6.0.jar true'],
      );
      const sodiumRow = page.locator('.mod-market-row', { has: page.getByText('Sodium', { exact: true }) });
      assert.equal(await sodiumRow.locator('.mod-local').innerText(), '✓ Na dysku');
      // A new search reads the states back from the instance's receipts.
      await button(page, 'Wyczyść wyszukiwanie').click();
      await settled('Popularne mody', '40 projektów');
      const marked = await page.locator('.mod-market-row', { has: page.locator('.mod-local') }).locator('.mod-hit-title b').allInnerTexts();
      assert.deepEqual(marked, ['Sodium', 'Cloth Config']);
      await screenshot(page, 'mod-browser');

      // Planning again reuses every file; "Moje mody" leads to the instance's library.
      await field.fill('sodium');
      await settled('Wyniki dla „sodium”', '4 projektów');
      await details.click();
      await until('the versions', async () => (await choices.count()) === 2);
      await button(dialog, 'Przygotuj instalację').click();
      await until('the plan', async () => (await items.count()) === 4);
      assert.deepEqual((await dialog.locator('.mod-plan-item .tag').allInnerTexts()), ['Na dysku', 'Na dysku', 'Na dysku', 'Na dysku']);
      await dialog.locator('.mod-ack input').check();
      await button(dialog, 'Zainstaluj (4)').click();
      await dialog.locator('.mod-installed').waitFor();
      assert.equal(await dialog.locator('.mod-installed span').innerText(), '0 pobrano · 4 już na dysku');
      await button(dialog, 'Moje mody').click();
      await until('the instance page', async () => (await page.locator('.page-heading h1').innerText()) === 'Modded');
      await page.locator('.library-toggle').waitFor();

      // The compatibility card inside its fold, over the installed JARs and one added by hand.
      writeFileSync(
        join(info.path, 'mods', 'old-hud.jar'),
        readFileSync(join(info.path, 'mods', 'cloth-config-15.0.jar')),
      );
      await page.locator('.ux-fold summary', { hasText: 'Sprawdź zgodność modów' }).click();
      const card = page.locator('.compat-card');
      await button(card, 'Sprawdź mody').click();
      await card.locator('.compat-counts').waitFor();
      assert.equal(await card.locator('.compat-counts').innerText(), 'Sprawdzone pliki: 5 · Pominięte: 0 Wskazówki: 3');
      const hints = await card.locator('.compat-result li').evaluateAll((rows) =>
        rows.map((row) => `${row.querySelector('b').textContent} | ${row.querySelector('small').textContent}`),
      );
      assert.deepEqual(hints, [
        'cloth-config-15.0.jar | Powtórzony identyfikator · cloth-config',
        'old-hud.jar | Powtórzony identyfikator · cloth-config',
        'sodium-fabric-0.6.0.jar | Możliwa brakująca zależność · fabric-api',
      ]);
      await card.locator('.compat-fabric-api').waitFor();
      await card.evaluate((element) => element.scrollIntoView({ block: 'end' }));
      await screenshot(page, 'mod-compatibility');
      await button(card, 'Znajdź Fabric API').click();
      await until('the catalog searching for Fabric API', async () => (await page.getByLabel('Szukaj na Modrinth').inputValue()) === 'Fabric API');
      await settled('Wyniki dla „Fabric API”', '0 projektów');

      const all = await fakes.searches();
      assert.equal(all.maxInFlight, 1, 'two searches ran at the same time');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
