// The crash-log analysis of the tools page in headless Chromium: a picked log gives
// the hints of its categories and none of its text; an oversized log is refused.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, screenshot, startHarness } from './support.mjs';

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

async function openTools(page) {
  await page.locator('.sidebar').getByRole('button', { name: 'Ustawienia' }).click();
  await page.getByRole('button', { name: 'Zaawansowane', exact: true }).click();
  await page.locator('.ux-advanced-links').getByRole('button', { name: 'Diagnostyka' }).click();
}

describe('crash-log analysis', () => {
  test('a picked log lists its hints and nothing of its text; the same file can be picked again', async () => {
    const { page, errors, close } = await openPage(browser, harness);
    try {
      await openTools(page);
      const log = [
        '[12:00:01] [main/INFO]: session for player SecretName42',
        'Exception in thread "main" java.lang.OutOfMemoryError: Java heap space',
        'org.spongepowered.asm.mixin.transformer.throwables.MixinTransformerError: boom',
      ].join('\n');
      const chooser = page.getByLabel('Plik logu');
      const file = { name: 'latest.log', mimeType: 'text/plain', buffer: Buffer.from(log) };
      await chooser.setInputFiles(file);
      const result = page.locator('.crash-log-analysis [role="status"]');
      await result.waitFor();
      assert.deepEqual(await result.locator('li').allTextContents(), [
        'Pamięć: sprawdź dostępny RAM i ustawienie instancji.',
        'Mixin: możliwy konflikt lub niezgodna wersja moda.',
      ]);
      assert.equal(await page.getByText('SecretName42').count(), 0);
      await result.scrollIntoViewIfNeeded();
      await screenshot(page, 'crash-log-analysis');

      await chooser.setInputFiles({ ...file, buffer: Buffer.alloc(2_097_153, 'a') });
      await page.locator('.crash-log-analysis [role="alert"]').filter({ hasText: 'Nie można odczytać logu lub przekroczono limit 2 MiB.' }).waitFor();
      assert.equal(await result.count(), 0);

      await chooser.setInputFiles(file);
      await result.waitFor();
      assert.equal(await result.locator('li').count(), 2);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
