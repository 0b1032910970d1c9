// The instance pages in headless Chromium against the real core: a new instance made
// through the form (prepared on disk, its Java and game jobs queued), its folder view
// switching a mod and opening a folder through a recording opener, an edit that changes
// the version (the world backup asked first, a failed backup storing nothing), the
// import of the three file formats, and the library's filters, counters and resume card.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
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
const heading = (page) => page.locator('.page-heading h1');

// A version document the page fetches for the Java option, and a catalog naming it.
function versionDocument(id, javaMajor) {
  return JSON.stringify({ id, type: 'release', javaVersion: { component: 'java-runtime-delta', majorVersion: javaMajor }, libraries: [{}, {}], downloads: { client: { size: 28_000_000 } } });
}
const documents = { '1.21.4': versionDocument('1.21.4', 21), '1.20.1': versionDocument('1.20.1', 17) };
const sha1 = (text) => createHash('sha1').update(text).digest('hex');
const catalog = {
  latest: { release: '1.21.4', snapshot: '1.21.4' },
  versions: Object.entries(documents).map(([id, text]) => ({
    id,
    type: 'release',
    url: `https://piston-meta.mojang.com/v1/packages/${sha1(text)}/${id}.json`,
    sha1: sha1(text),
    releaseTime: '2024-12-03T10:12:57+00:00',
  })),
  fetchedAt: new Date().toISOString(),
};
const preferences = { accent: '#ff8a24', ram: 4, compact: false, motion: false, panorama: 'still' };

async function open(options) {
  const opened = await openPage(browser, harness, {
    ...options,
    storage: { 'nolt.catalog.v1': JSON.stringify(catalog), ...options.storage },
  });
  await opened.context.route('https://piston-meta.mojang.com/**', (route) => {
    const id = new URL(route.request().url()).pathname.split('/').pop().replace(/\.json$/, '');
    const text = documents[id];
    return text ? route.fulfill({ status: 200, contentType: 'application/json', body: text }) : route.abort();
  });
  return opened;
}

const storedInstances = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('nolt.ui.v1') ?? '{"instances":[]}').instances);

describe('instance form and folder view', () => {
  test('a new instance is prepared, queues its jobs, and its folder view switches a mod and opens folders', async () => {
    const queued = [];
    const { page, invokes, errors, close } = await open({
      storage: {},
      answer: (cmd, args) => {
        if (cmd !== 'nolt_queue_submit') return undefined;
        queued.push(args);
        return { ok: null };
      },
    });
    try {
      await button(page, 'Instancje').click();
      await button(page.locator('.page-heading'), 'Nowa instancja').click();
      const dialog = page.getByRole('dialog');
      await dialog.getByLabel('Nazwa profilu').fill('Survival e2e');
      assert.equal(await dialog.getByLabel('Wersja Minecrafta').inputValue(), '1.21.4');
      await dialog.getByLabel('Modloader').selectOption('Fabric');
      await screenshot(page, 'instance-form');
      await button(dialog, 'Zapisz i pobierz').click();

      await until('the downloads page', async () => (await heading(page).innerText()) === 'Pobieranie');
      assert.equal(await page.locator('.toast').innerText(), 'Instancja zapisana. Dodano zadanie do kolejki.');
      assert.deepEqual(queued, [
        { kind: 'java', version: '' },
        { kind: 'game-fabric', version: '1.21.4' },
      ]);
      const [stored] = await storedInstances(page);
      assert.equal(stored.name, 'Survival e2e');
      const prepare = invokes.find((entry) => entry.cmd === 'nolt_prepare_instance');
      assert.deepEqual(prepare.args, { profile: { id: stored.id, name: 'Survival e2e', version: '1.21.4', loader: 'Fabric', ram: 4 } });

      const info = (await harness.invoke('nolt_instance_info', { id: stored.id })).ok;
      assert.equal(info.prepared, true);
      const stamp = JSON.parse(readFileSync(join(info.path, 'instance.json'), 'utf8'));
      assert.deepEqual(stamp, { id: stored.id, name: 'Survival e2e', version: '1.21.4', loader: 'Fabric', ram: 4 });
      writeFileSync(join(info.path, 'mods', 'sodium.jar'), 'x'.repeat(2048));
      writeFileSync(join(info.path, 'mods', 'old.jar.disabled'), 'y');

      await button(page, 'Instancje').click();
      await page.locator('.instance-row', { hasText: 'Survival e2e' }).getByRole('button', { name: 'Otwórz' }).click();
      await page.getByRole('tab', { name: 'Mody' }).click();
      const sodium = page.locator('.local-mod', { hasText: 'sodium.jar' });
      await sodium.waitFor();
      assert.match(await page.locator('.instance-mods .muted').first().innerText(), /1 włączonych · 1 wyłączonych/);
      await button(sodium, 'Wyłącz').click();
      await page.locator('.local-mod', { hasText: 'sodium.jar.disabled' }).getByRole('button', { name: 'Włącz' }).waitFor();
      assert.ok(existsSync(join(info.path, 'mods', 'sodium.jar.disabled')));
      assert.ok(!existsSync(join(info.path, 'mods', 'sodium.jar')));
      await screenshot(page, 'instance-folder-view');

      await button(page, 'Otwórz folder mods').click();
      await until('the opener run', () => opener.lines().length > 0);
      assert.equal(readFileSync(opener.record, 'utf8'), `${join(info.path, 'mods')}\n`);

      // The tools page: the folder panel with its shortcuts.
      await page.getByRole('tab', { name: 'Narzędzia instancji' }).click();
      await page.getByText('Folder gotowy').waitFor();
      await button(page, 'Światy').click();
      await until('the second opener run', () => opener.lines().length === 2);
      assert.equal(readFileSync(opener.record, 'utf8').split('\n')[1], join(info.path, 'saves'));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('an edit that changes the version asks for the backup first; a failed backup stores nothing', async () => {
    const profile = { id: 'edit-e2e', name: 'Mody', version: '1.21.4', loader: 'Fabric', ram: 4, icon: 'puzzle' };
    assert.ok((await harness.invoke('nolt_sync_instance', { profile })).ok === null);
    const infoPath = (await harness.invoke('nolt_instance_info', { id: profile.id })).ok.path;
    let backupAnswer = { err: 'Dysk pełny.' };
    const calls = [];
    const { page, errors, close } = await open({
      storage: { 'nolt.ui.v1': JSON.stringify({ instances: [profile], preferences }) },
      answer: (cmd, args) => {
        if (cmd === 'nolt_world_backup_create' || cmd === 'nolt_prepare_instance') calls.push([cmd, args]);
        return cmd === 'nolt_world_backup_create' ? backupAnswer : undefined;
      },
    });
    try {
      await button(page, 'Instancje').click();
      await page.locator('.instance-row', { hasText: 'Mody' }).getByRole('button', { name: 'Otwórz' }).click();
      await button(page, 'Edytuj profil').click();
      const dialog = page.getByRole('dialog');
      await dialog.getByLabel('Wersja Minecrafta').selectOption('1.20.1');
      const submit = button(dialog, 'Zapisz instancję');
      assert.equal(await submit.isDisabled(), true, 'a version change waits for the confirmation');
      await dialog.getByLabel('Minecraft jest zamknięty').check();
      await submit.click();
      await dialog.getByRole('alert').waitFor();
      assert.equal(await dialog.getByRole('alert').innerText(), 'Nie zmieniono wersji: kopia światów nie powiodła się. Dysk pełny.');
      assert.deepEqual(calls, [['nolt_world_backup_create', { id: 'edit-e2e' }]]);
      assert.equal((await storedInstances(page))[0].version, '1.21.4');
      assert.equal(JSON.parse(readFileSync(join(infoPath, 'instance.json'), 'utf8')).version, '1.21.4');

      backupAnswer = { ok: null };
      await submit.click();
      await until('the dialog closing', async () => (await page.getByRole('dialog').count()) === 0);
      assert.deepEqual(calls.slice(1).map(([cmd]) => cmd), ['nolt_world_backup_create', 'nolt_prepare_instance']);
      assert.equal(JSON.parse(readFileSync(join(infoPath, 'instance.json'), 'utf8')).version, '1.20.1');
      assert.equal((await storedInstances(page))[0].version, '1.20.1');
      assert.equal(await page.locator('.toast').innerText(), 'Zapisano profil i przygotowano folder instancji.');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('library', () => {
  const now = Date.now();
  const library = [
    { id: 'lib-a', name: 'Alfa', version: '1.21.4', loader: 'Vanilla', ram: 4, lastPlayed: now - 5000, playtimeMs: 3_600_000, sessionCount: 2 },
    { id: 'lib-b', name: 'Beta', version: '1.20.1', loader: 'Fabric', ram: 6, favorite: true, lastPlayed: now - 1000, playtimeMs: 60_000, sessionCount: 1 },
    { id: 'lib-c', name: 'Gamma', version: '1.21.10', loader: 'Quilt', ram: 8 },
  ];

  test('filters, sorts and counts the instances, and the home resume card offers the last played one', async () => {
    const { page, errors, close } = await open({ storage: { 'nolt.ui.v1': JSON.stringify({ instances: library, preferences }) } });
    try {
      const resume = page.locator('.resume-card');
      assert.match(await resume.innerText(), /Wróć do gry\s+Beta\s+1\.20\.1 · Fabric/);
      await button(page, 'Instancje').click();
      const names = () => page.locator('.instance-row .instance-name b').allInnerTexts();
      assert.deepEqual(await page.locator('.library-stat-grid .library-stat strong').allInnerTexts(), ['3', '1', '1 h 1 min', '3']);
      assert.deepEqual(await names(), ['Beta', 'Alfa', 'Gamma']);
      assert.deepEqual(await page.getByLabel('Wersja Minecrafta').locator('option').allInnerTexts(), ['Wszystkie', '1.21.10', '1.21.4', '1.20.1']);

      await page.getByLabel('Sortuj instancje').selectOption('name');
      assert.deepEqual(await names(), ['Alfa', 'Beta', 'Gamma']);
      await page.getByLabel('Sortuj instancje').selectOption('time');
      assert.deepEqual(await names(), ['Alfa', 'Beta', 'Gamma']);
      await page.getByLabel('Modloader').selectOption('Quilt');
      assert.deepEqual(await names(), ['Gamma']);
      assert.equal(await page.locator('.library-result').innerText(), 'Wyniki: 1 / 3');
      await button(page, 'Resetuj').click();
      await page.getByLabel('Wersja Minecrafta').selectOption('1.20.1');
      assert.deepEqual(await names(), ['Beta']);
      await button(page, 'Resetuj').click();
      await page.getByLabel('Tylko ulubione').check();
      assert.deepEqual(await names(), ['Beta']);
      await page.locator('.instance-row', { hasText: 'Beta' }).getByRole('button', { name: 'Usuń z ulubionych · Beta' }).click();
      assert.equal(await page.getByText('Nie znaleziono pasujących instancji.').count(), 1);
      await button(page, 'Wyczyść filtry').click();
      assert.equal(await page.locator('.library-stat-grid .library-stat strong').nth(1).innerText(), '0');
      assert.equal(await page.locator('.library-result').innerText(), 'Wyniki: 3 / 3');
      await screenshot(page, 'instance-library');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('the start-up sync prepares every stored instance and names only the one that failed', async () => {
    const records = [
      { id: 'sync-one', name: 'Pierwsza', version: '1.21.4', loader: 'Vanilla', ram: 4 },
      { id: 'sync-two', name: 'Druga', version: '1.21.4', loader: 'Vanilla', ram: 40 },
      { id: 'sync-three', name: 'Trzecia', version: '1.20.1', loader: 'Quilt', ram: 2 },
    ];
    const { page, close } = await open({ storage: { 'nolt.ui.v1': JSON.stringify({ instances: records, preferences }) } });
    try {
      const banner = page.getByText('Nie udało się automatycznie przygotować folderów: ', { exact: false });
      await banner.waitFor();
      assert.equal(await banner.innerText(), 'Nie udało się automatycznie przygotować folderów: Druga. Otwórz status instancji i ponów próbę.');
      for (const [id, prepared] of [['sync-one', true], ['sync-two', false], ['sync-three', true]]) {
        assert.equal((await harness.invoke('nolt_instance_info', { id })).ok.prepared, prepared, id);
      }
    } finally {
      await close();
    }
  });

  test('imports the page export, mmc-pack.json and launcher_profiles.json into the new-instance form', async () => {
    const { page, errors, close } = await open({ storage: { 'nolt.ui.v1': JSON.stringify({ instances: library, preferences }) } });
    const files = [
      ['nolt-profiles.json', { instances: [{ name: 'Z eksportu', version: '1.21.4', loader: 'Fabric', ram: 7 }, { name: 'Forge', version: '1.20.1', loader: 'Forge', ram: 4 }] }, 'Z eksportu', '1.21.4 · Fabric · 7 GB', 'Fabric', '7'],
      ['mmc-pack.json', { components: [{ uid: 'net.minecraft', version: '1.20.1' }, { uid: 'org.quiltmc.quilt-loader', version: '0.26.0' }] }, 'Prism / MultiMC', '1.20.1 · Quilt · 4 GB', 'Quilt', '4'],
      ['launcher_profiles.json', { profiles: { a: { name: 'Vanilla ze starego', lastVersionId: '1.21.4' }, b: { name: 'Snap', lastVersionId: '24w14a' } } }, 'Vanilla ze starego', '1.21.4 · Vanilla · 4 GB', 'Vanilla', '4'],
    ];
    try {
      await button(page, 'Instancje').click();
      await page.getByText('Import ustawień instancji').click();
      for (const [name, content, candidate, line, loader, ram] of files) {
        await page.getByLabel('Plik profili JSON').setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(content)) });
        const rows = page.locator('.compat-result .compat-row');
        await rows.first().waitFor();
        assert.equal(await rows.count(), 1, name);
        assert.equal(await rows.locator('b').innerText(), candidate);
        assert.equal(await rows.locator('small').innerText(), line);
        if (name === 'mmc-pack.json') await screenshot(page, 'instance-import');
        await button(rows, 'Użyj ustawień').click();
        const dialog = page.getByRole('dialog');
        assert.equal(await dialog.getByLabel('Nazwa profilu').inputValue(), candidate);
        assert.equal(await dialog.getByLabel('Modloader').inputValue(), loader);
        assert.match(await dialog.innerText(), new RegExp(`Pamięć RAM: ${ram} GB`));
        assert.equal(await dialog.getByLabel('Przygotuj wymaganą Javę').isChecked(), false);
        await button(dialog, 'Anuluj').click();
      }
      await page.getByLabel('Plik profili JSON').setInputFiles({ name: 'big.json', mimeType: 'application/json', buffer: Buffer.alloc(1_048_577, 32) });
      await page.getByText('Nieprawidłowy plik JSON lub przekroczony limit 1 MiB.').waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
