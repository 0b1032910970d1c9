// The download pages in headless Chromium against the real core: the version list from
// the manifest the page fetches itself, a game install with live progress, cancel and
// retry from the queue view, the Java view's progress and errors in both languages, and
// the Fabric panel installing and inspecting the loader. The outside services are the
// fake world of `nolt-page-fakes` (built beside nolt-harness), reached by the core
// through its settings and by the browser through host-resolver rules.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { connect } from 'node:tls';
import { after, before, describe, test } from 'node:test';
import { englishOf, fakesProgramMissing, launchBrowser, openPage, screenshot, startFakesProgram, startHarness, until } from './support.mjs';

const missing = fakesProgramMissing('nolt-page-fakes');

/** Starts the fake outside services; commands go to its standard input. */
async function startFakes(args = []) {
  const fakes = await startFakesProgram('nolt-page-fakes', args);
  return {
    info: fakes.info,
    settings: fakes.settings,
    send: fakes.post,
    count: (host, path) => fakes.send({ requests: { host, path } }).then((reply) => reply.count),
    stop: fakes.stop,
  };
}

/** The base64 SHA-256 of the public key the fake world shows for `host`. */
function spkiOf(port, host) {
  return new Promise((resolve, reject) => {
    const socket = connect({ host: '127.0.0.1', port, servername: host, rejectUnauthorized: false }, () => {
      const key = socket.getPeerX509Certificate().publicKey.export({ type: 'spki', format: 'der' });
      socket.end();
      resolve(createHash('sha256').update(key).digest('base64'));
    });
    socket.once('error', reject);
  });
}

/** The promise, or a failure naming `step` when it has not settled within `ms`. */
function within(ms, step, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${step} took more than ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** One fake world, one harness using it and one browser reaching its metadata host. */
async function startWorld(args) {
  const world = { fakes: null, harness: null, browser: null };
  const stop = async () => {
    await world.browser?.close();
    await world.harness?.stop();
    await world.fakes?.stop();
  };
  try {
    world.fakes = await within(30000, 'starting nolt-page-fakes', startFakes(args));
    world.harness = await within(30000, 'starting nolt-harness', startHarness({ settings: world.fakes.settings }));
    const { port, metaHost } = world.fakes.info;
    const spki = await within(30000, 'reading the test certificate', spkiOf(port, metaHost));
    world.browser = await within(60000, 'launching Chromium', launchBrowser({ resolverRules: [`MAP ${metaHost} 127.0.0.1:${port}`], trustedSpki: [spki] }));
  } catch (failure) {
    await stop();
    throw failure;
  }
  const { fakes, harness, browser } = world;
  return {
    fakes,
    harness,
    browser,
    stop,
  };
}

const button = (scope, name) => scope.getByRole('button', { name, exact: true });
const versionSelect = (page, language = 'pl') =>
  page.getByRole('combobox', { name: language === 'pl' ? 'Wersja do pobrania' : englishOf('Wersja do pobrania'), exact: true });
const jobRow = (page, title) => page.locator('.queue-job').filter({ has: page.locator('.queue-name strong', { hasText: title }) });

async function openManualInstall(page, language = 'pl') {
  const t = (text) => (language === 'pl' ? text : englishOf(text));
  await button(page, t('Otwórz pobieranie')).click();
  await button(page, t('Instalacja ręczna')).click();
  await page.locator('.installer-panel').first().waitFor();
}

async function openJava(page, language = 'pl') {
  const t = (text) => (language === 'pl' ? text : englishOf(text));
  await button(page, t('Ustawienia')).click();
  await button(page, t('Zaawansowane')).click();
  await button(page, 'Java').click();
  await page.locator('.java-summary').waitFor();
}

describe('game installation', { skip: missing }, () => {
  let world;
  let opened;
  before(async () => {
    // Enough slow files for the progress, the rate and the estimate to show.
    world = await startWorld(['--file-delay-ms', '70', '--assets', '900']);
    opened = await openPage(world.browser, world.harness);
  });
  after(async () => {
    await opened?.close();
    await world?.stop();
  });

  test('lists the supported releases of the manifest the page fetched and stored', async () => {
    const { page, errors } = opened;
    await openManualInstall(page);
    const options = versionSelect(page).locator('option');
    await until('the catalog in the version select', async () => (await options.count()) > 1);
    assert.deepEqual(await options.allInnerTexts(), ['1.21.11', '1.21.4', '1.21.3', '1.20.6']);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('nolt.catalog.v1')));
    assert.deepEqual(
      stored.versions.map((entry) => entry.id),
      ['25w01a', '1.21.4', '24w46a', '1.21.3', '1.20.6', '1.19.4'],
      'the entry whose address names another host is dropped',
    );
    assert.equal(stored.latest.release, '1.21.4');
    assert.ok(await world.fakes.count(world.fakes.info.metaHost, world.fakes.info.manifestPath) >= 1, 'the browser asked the metadata host');
    assert.equal(await page.locator('.install-location code').first().innerText(), (await world.harness.invoke('nolt_install_status')).ok.root);
    await screenshot(page, 'manual-install');
    assert.deepEqual(errors, []);
  });

  test('installs a release with a live progress bar, then the queue shows its rate and estimate', async () => {
    const { page } = opened;
    await versionSelect(page).selectOption('1.21.4');
    await button(page, 'Dodaj do kolejki').click();
    await button(page, 'Anuluj pobieranie').waitFor({ timeout: 15000 });
    const meter = page.getByRole('progressbar', { name: 'Sprawdzone pliki gry', exact: true });
    const first = await until('the installer meter to move', async () => Number(await meter.getAttribute('aria-valuenow')) || 0);
    const later = await until('the installer meter to move on', async () => {
      const value = Number(await meter.getAttribute('aria-valuenow'));
      return value > first ? value : 0;
    });
    assert.ok(later > first && later < 100, `the meter moved from ${first} to ${later}`);
    assert.match(await page.locator('.install-progress .panel-head > strong').innerText(), /^\d+%$/);
    assert.equal(await page.locator('.install-progress .panel-head small').innerText(), 'Pobieranie plików');
    await screenshot(page, 'manual-install-progress');

    await button(page, 'Otwórz pobieranie').click();
    const row = jobRow(page, 'Minecraft Vanilla 1.21.4');
    await row.waitFor();
    assert.equal(await row.locator('.queue-state').innerText(), 'W toku');
    const figures = row.locator('.queue-metrics dd');
    await until('an estimate in the queue row', async () => /^\d+ (s|min)$/.test(await figures.nth(3).innerText()));
    assert.match(await figures.nth(2).innerText(), /^[\d,]+(\.\d)? (KiB|MiB)\/s$/);
    assert.match(await row.locator('.queue-name small').innerText(), /^Minecraft Vanilla · Pobieranie i weryfikacja$/);
    assert.match(await page.locator('.queue-stat-row > div').nth(4).innerText(), /(KiB|MiB)\/s/);
    await screenshot(page, 'downloads-running');
  });

  test('cancels the running job and resumes it from the queue view', async () => {
    const { page } = opened;
    const row = jobRow(page, 'Minecraft Vanilla 1.21.4');
    await button(row, 'Anuluj').click();
    await until('the job to be cancelled', async () => (await row.locator('.queue-state').innerText()) === 'Anulowano');
    assert.equal(await row.locator('.queue-message').innerText(), 'Poprawne pliki pozostają na dysku.');
    const [job] = (await world.harness.invoke('nolt_queue_status')).ok;
    assert.equal(job.state, 'cancelled');
    await screenshot(page, 'downloads-cancelled');

    await button(row, 'Ponów / wznów').click();
    await until('the retried job to finish', async () => (await row.locator('.queue-state').innerText()) === 'Zakończono', 90000);
    assert.equal(await row.locator('.queue-meter-row span').innerText(), '100%');
    assert.equal((await world.harness.invoke('nolt_install_status')).ok.state, 'done');
    const jobs = (await world.harness.invoke('nolt_queue_status')).ok;
    assert.deepEqual(jobs.map((entry) => [entry.id, entry.state]), [[job.id, 'done']], 'the retry ran the same job');
    await screenshot(page, 'downloads-done');
  });

  test('shows a failed job with the core message and retries it', async () => {
    const { page } = opened;
    await button(page, 'Wyczyść zakończone').click();
    await page.locator('.queue-empty').waitFor();
    const { metaHost, manifestPath } = world.fakes.info;
    world.fakes.send({ fault: { host: metaHost, path: manifestPath, status: 503, times: 1 } });
    await button(page, 'Instalacja ręczna').click();
    await button(page, 'Dodaj do kolejki').click();
    await button(page, 'Otwórz pobieranie').click();
    const row = jobRow(page, 'Minecraft Vanilla 1.21.4');
    await until('the job to fail', async () => (await row.count()) === 1 && (await row.locator('.queue-state').innerText()) === 'Błąd');
    const [job] = (await world.harness.invoke('nolt_queue_status')).ok;
    assert.ok(job.metrics.message.length > 0);
    assert.equal(await row.locator('.queue-message.warning').innerText(), job.metrics.message);
    await button(page, 'Błędy / anulowane').click();
    assert.equal(await page.locator('.queue-job').count(), 1);
    await screenshot(page, 'downloads-error');
    await button(page, 'Wszystkie').click();
    await button(row, 'Ponów / wznów').click();
    await until('the retried job to finish', async () => (await row.locator('.queue-state').innerText()) === 'Zakończono', 60000);
  });

  test('the manual-install page installs Fabric for the chosen version and inspects it', async () => {
    const { page } = opened;
    await button(page, 'Instalacja ręczna').click();
    const panel = page.locator('.installer-panel').filter({ has: page.locator('h2', { hasText: 'Fabric Loader' }) });
    await versionSelect(page).selectOption('1.21.4');
    const line = panel.locator('.queue-heading-actions + p');
    await until('the first inspection', async () => (await line.count()) === 1);
    assert.equal(await line.innerText(), 'Nie zainstalowano Fabric.');
    await button(panel, 'Dodaj Fabric do kolejki').click();
    await until('the Fabric install to finish', async () => (await panel.locator('.install-progress .panel-head small').count()) === 1
      && (await panel.locator('.install-progress .panel-head small').innerText()) === 'Pliki zweryfikowane', 60000);
    assert.equal(await panel.locator('.install-progress .panel-head strong').first().innerText(), 'Fabric 0.16.9');
    const inspection = (await world.harness.invoke('nolt_fabric_inspect', { game: '1.21.4' })).ok;
    assert.equal(inspection.ready, true);
    const expected = `Profil i biblioteki Fabric zweryfikowane. 0.16.9 · ${inspection.verified}/${inspection.expected} bibliotek`;
    await until('the inspection after the install', async () => (await line.count()) === 1 && (await line.innerText()) === expected);
    assert.equal(await line.getAttribute('class'), 'metadata-success');
    await button(panel, 'Sprawdź pliki').click();
    await until('the manual inspection', async () => (await line.innerText()) === expected);
    await button(panel, 'Dodaj Fabric do kolejki').waitFor();
    await screenshot(page, 'manual-install-fabric');
  });
});

for (const language of ['pl', 'en']) {
  const t = (text) => (language === 'pl' ? text : englishOf(text));
  describe(`Java view (${language})`, { skip: missing }, () => {
    let world;
    before(async () => {
      world = await startWorld([]);
    });
    after(async () => {
      await world?.stop();
    });

    test('shows the package download in progress, its failure and then a ready runtime', async () => {
      const { page, errors, close } = await openPage(world.browser, world.harness, { language });
      try {
        const { assetHost, assetPath } = world.fakes.info.java;
        world.fakes.send({ fault: { host: assetHost, path: assetPath, kind: 'stall' } });
        await openJava(page, language);
        assert.equal(await page.locator('.java-summary dd').nth(2).innerText(), t('Nie zainstalowano'));
        await button(page, `${t('Zainstaluj / aktualizuj Javę')} 21`).click();

        const block = page.locator('.install-progress');
        await until('the download', async () => (await block.count()) === 1 && (await block.locator('strong').innerText()) === t('Pobieranie paczki'));
        const meter = page.getByRole('progressbar', { name: t('Postęp Java'), exact: true });
        await until('bytes of the package', async () => Number(await meter.getAttribute('aria-valuenow')) > 0);
        const status = (await world.harness.invoke('nolt_java_status', { major: '' })).ok;
        assert.equal(status.state, 'downloading');
        assert.equal(await block.locator('p').innerText(), englishOrPolish(language, status.message));
        assert.match(await block.locator('.java-metrics').innerText(), new RegExp(`${t('PAKIET')}\\s+[\\d.,]+ MiB / [\\d.,]+ MiB`));
        assert.equal(await button(page, t('Anuluj')).count(), 1);
        await screenshot(page, `java-downloading-${language}`);

        // The stalled answer ends with a dropped connection: the install fails.
        world.fakes.send({ release: true });
        await until('the failure', async () => (await block.locator('strong').innerText()) === t('Błąd operacji'), 60000);
        const failed = (await world.harness.invoke('nolt_java_status', { major: '' })).ok;
        assert.equal(failed.state, 'error');
        assert.equal(await block.locator('p.warning').innerText(), englishOrPolish(language, failed.message));
        await screenshot(page, `java-error-${language}`);

        world.fakes.send({ clear: true });
        await button(page, `${t('Zainstaluj / aktualizuj Javę')} 21`).click();
        await until('a ready runtime', async () => (await block.locator('strong').innerText()) === t('Java gotowa'), 60000);
        assert.equal(await block.locator('span').innerText(), '100%');
        assert.match(await page.locator('pre.java-output').innerText(), /version "21\./);
        const ready = (await world.harness.invoke('nolt_java_status', { major: '' })).ok;
        assert.equal(await page.locator('.java-summary dd').nth(1).innerText(), ready.version);
        assert.ok((await page.locator('.install-location').last().innerText()).includes(ready.archiveSha256));
        await screenshot(page, `java-ready-${language}`);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });

    test('shows the core refusal of a held queue in the page language', async () => {
      const { page, close } = await openPage(world.browser, world.harness, { language });
      const held = await world.harness.invoke('harness:hold-download-queue');
      assert.deepEqual(held, { ok: null });
      try {
        await openJava(page, language);
        await button(page, `${t('Zainstaluj / aktualizuj Javę')} 21`).click();
        const alert = page.locator('.installer-panel [role="alert"]');
        await alert.waitFor();
        // The text comes from the core's queue, through errorText and the dictionary.
        const refusal = 'Poczekaj na zakończenie kontroli instancji.';
        assert.equal(await alert.innerText(), t(refusal));
        if (language === 'en') assert.notEqual(t(refusal), refusal);
        await screenshot(page, `java-queue-held-${language}`);
      } finally {
        await world.harness.invoke('harness:release-download-queue');
        await close();
      }
    });

    test('shows a failed status read with its prefix, in the page language', async () => {
      const answer = (cmd) => (cmd === 'nolt_java_status' ? { err: 'Nieprawidłowa wersja Java.' } : undefined);
      const { page, close } = await openPage(world.browser, world.harness, { language, answer });
      try {
        await openJava(page, language);
        const alert = page.locator('.installer-panel [role="alert"]');
        await alert.waitFor();
        const prefix = 'Nie można odczytać instalatora Java: ';
        const message = 'Nieprawidłowa wersja Java.';
        assert.equal(await alert.innerText(), t(prefix) + t(message));
        // In English both parts are translated, so the Polish texts cannot pass for them.
        if (language === 'en') {
          assert.notEqual(t(prefix), prefix);
          assert.notEqual(t(message), message);
        }
        await screenshot(page, `java-poll-error-${language}`);
      } finally {
        await close();
      }
    });
  });
}

/** A core message as the page shows it: its dictionary English, or Polish when there is none. */
function englishOrPolish(language, polish) {
  if (language === 'pl') return polish;
  const prefix = 'Niezgodna suma SHA-256 pliku: ';
  if (polish.startsWith(prefix)) return `SHA-256 mismatch for file: ${polish.slice(prefix.length)}`;
  return englishOf(polish);
}
