// The update views in headless Chromium against the real core and the fake signed
// release channel of `nolt-update-fakes` (built beside nolt-harness): the automatic
// check at start lights the bell and the banner, "Później" holds back one version
// only, and the updates page checks, stages, verifies again and runs the signature
// self-test. The harness here is a portable copy, so the install itself is refused
// with the core's own text (the installed-copy start is covered by the harness suite).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { englishOf, fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness } from './support.mjs';

const missing = fakesProgramMissing('nolt-update-fakes');

const startChannel = () => startFakesProgram('nolt-update-fakes');

let channel;
let harness;
let browser;

before(async () => {
  if (missing) return;
  channel = await startChannel();
  harness = await startHarness({ settings: channel.settings });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await harness?.stop();
  await channel?.stop();
});

const button = (scope, name) => scope.getByRole('button', { name, exact: true });

describe('update views', { skip: missing }, () => {
  test('the check at start rings the bell and shows the banner; "Później" holds back only that version', async () => {
    await channel.send({ publish: { version: '1.0.1' } });
    const { page, errors, close } = await openPage(browser, harness);
    const banner = page.locator('.update-banner[role="status"]');
    await banner.waitFor();
    assert.equal(await banner.locator('strong').textContent(), 'Dostępna aktualizacja · NOLT 1.0.1');
    assert.equal(await page.locator('.notification .queue-count').textContent(), '1');
    await button(page, 'Powiadomienia').click();
    const list = page.locator('.notifications');
    assert.match(await list.textContent(), /Dostępna aktualizacja · 1\.0\.1/);
    await screenshot(page, 'update-notifications');
    await button(page, 'Powiadomienia').click();

    await button(banner, 'Później').click();
    await banner.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.notification .queue-count').textContent(), '1');

    await channel.send({ publish: { version: '1.0.2' } });
    await button(page, 'Powiadomienia').click();
    await button(list, 'Sprawdź aktualizacje').click();
    await page.locator('.update-panel').waitFor();
    await button(page, 'Sprawdź aktualizacje').click();
    await page.locator('.update-hero p', { hasText: 'NOLT 1.0.2' }).waitFor();
    await button(page, 'Strona główna').click();
    await banner.waitFor();
    assert.equal(await banner.locator('strong').textContent(), 'Dostępna aktualizacja · NOLT 1.0.2');
    await screenshot(page, 'update-banner');
    assert.deepEqual(errors, []);
    await close();
  });

  test('the updates page stages, verifies again, runs the self-test and words the refused install', async () => {
    await channel.send({ publish: { version: '1.0.1' } });
    const { page, errors, close } = await openPage(browser, harness);
    await page.locator('.update-banner[role="status"]').waitFor();
    await button(page, 'Zobacz aktualizację').click();
    const panel = page.locator('.update-panel');
    await panel.waitFor();
    assert.equal(await panel.locator('.update-hero strong').textContent(), 'Dostępna aktualizacja');
    assert.match(await panel.locator('.release-details').textContent(), /Skonfigurowano.*1\.0\.1.*Ed25519 ✓/);
    await screenshot(page, 'update-available');

    await panel.locator('summary', { hasText: 'Opcje ręczne' }).click();
    await button(panel, 'Pobierz zweryfikowany instalator').click();
    await panel.locator('.update-hero strong', { hasText: 'Paczka zweryfikowana' }).waitFor();
    // The fold stays open while the package is staged.
    const stagedBox = panel.locator('.update-staged');
    assert.match(await stagedBox.textContent(), /verified-releases\/NOLT-1\.0\.1-[0-9a-f]{24}.*NOLT-Client-1\.0\.1-x64-setup\.exe/);
    await button(stagedBox, 'Sprawdź paczkę ponownie').click();
    await stagedBox.locator('.metadata-success', { hasText: 'Podpis i suma paczki ponownie zweryfikowane.' }).waitFor();

    await button(page, 'Uruchom test podpisu').click();
    await page.locator('.update-self-test .metadata-success', { hasText: 'Wynik testu podpisu: 6/6' }).waitFor();
    await screenshot(page, 'update-staged');

    await button(panel, 'Zaktualizuj i uruchom ponownie').click();
    await panel.locator('[role="alert"]', { hasText: 'Aktualizacja jest dostępna w zainstalowanym NOLT.' }).waitFor();
    assert.deepEqual(errors, []);
    await close();
  });

  test('the updates page in English', async () => {
    await channel.send({ publish: { version: '1.0.1' } });
    const { page, errors, close } = await openPage(browser, harness, { language: 'en' });
    await page.locator('.update-banner[role="status"]').waitFor();
    await button(page, englishOf('Zobacz aktualizację')).click();
    const panel = page.locator('.update-panel');
    await panel.locator('.update-hero strong', { hasText: englishOf('Dostępna aktualizacja') }).waitFor();
    await button(panel, englishOf('Zaktualizuj i uruchom ponownie')).click();
    await panel.locator('[role="alert"]', { hasText: englishOf('Aktualizacja jest dostępna w zainstalowanym NOLT.') }).waitFor();
    await screenshot(page, 'update-english');
    assert.deepEqual(errors, []);
    await close();
  });
});
