// The shell in headless Chromium against the real core: navigation, the status poll,
// a core error shown in English, the error boundary, and the layout at the window's
// default and minimum sizes.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { englishOf, launchBrowser, openPage, screenshot, startHarness } from './support.mjs';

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

const heading = (page) => page.locator('.page-heading h1');
const button = (page, name) => page.getByRole('button', { name, exact: true });
const litItem = (page) => page.locator('.sidebar .nav-item.active');

describe('navigation', () => {
  test('sidebar, tabs, back buttons and the top bar choose pages by id', async () => {
    const { page, errors, close } = await openPage(browser, harness);
    try {
      assert.equal(await litItem(page).innerText(), 'Strona główna');
      assert.equal(await page.locator('.subpage').count(), 0, 'home fills the main area');

      await button(page, 'Odkrywaj').click();
      assert.equal(await heading(page).innerText(), 'Odkrywaj');
      const tabs = page.getByRole('tablist', { name: 'Odkrywaj' });
      assert.deepEqual(await tabs.getByRole('tab').allInnerTexts(), ['Mody', 'Paczki modów', 'Shadery', 'Paczki tekstur']);
      await tabs.getByRole('tab', { name: 'Shadery' }).click();
      assert.equal(await tabs.getByRole('tab', { selected: true }).innerText(), 'Shadery');
      assert.equal(await litItem(page).innerText(), 'Odkrywaj');

      await button(page, 'Ustawienia').click();
      assert.equal(await heading(page).innerText(), 'Ustawienia');
      assert.equal(await page.locator('.ux-back').count(), 0);

      // A sub-page of the settings group keeps its sidebar entry and gets a way back.
      await button(page, 'Profil').click();
      assert.equal(await heading(page).innerText(), 'Konto');
      assert.equal(await litItem(page).count(), 0, 'the account page lights no entry');

      await button(page, 'Otwórz pobieranie').click();
      assert.equal(await heading(page).innerText(), 'Pobieranie');
      await button(page, 'Instalacja ręczna').click();
      assert.equal(await heading(page).innerText(), 'Instalacja ręczna');

      // Instance pages ask for an instance first.
      await button(page, 'Instancje').click();
      assert.equal(await heading(page).innerText(), 'Instancje');
      assert.equal(await page.locator('.page-heading').getByRole('button', { name: 'Nowa instancja', exact: true }).count(), 1);

      // Typing away from home and the library opens the library and keeps the text.
      await button(page, 'Ustawienia').click();
      await page.keyboard.press('Control+k');
      await page.keyboard.type('fabric');
      assert.equal(await heading(page).innerText(), 'Instancje');
      assert.equal(await page.getByRole('textbox', { name: 'Szukaj instancji' }).inputValue(), 'fabric');
      await button(page, 'Instancje').click();
      assert.equal(await page.getByRole('textbox', { name: 'Szukaj instancji' }).inputValue(), '');

      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('status poll', () => {
  test('reaches the core for the game, account and queue status and prepares the stored instances', async () => {
    const profile = { id: 'e2e-profile', name: 'Testowa', version: '1.21.4', loader: 'Fabric', ram: 4 };
    const store = { instances: [profile], preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'animated' } };
    const { invokes, invoked, close } = await openPage(browser, harness, { storage: { 'nolt.ui.v1': JSON.stringify(store) } });
    try {
      const answered = async (cmd) => {
        // A call that never comes fails the assertion below.
        const call = await invoked(cmd, 1, 10000).catch(() => undefined);
        assert.ok(call, `${cmd} was called`);
        const reply = await (await call.request.response()).json();
        assert.ok('ok' in reply || 'err' in reply, `${cmd} got an answer envelope`);
        return reply;
      };
      const game = await answered('nolt_game_status');
      assert.equal(typeof game.ok?.state, 'string', 'the game status is a record with a state');
      const account = await answered('nolt_account_status');
      assert.equal(typeof account.ok?.signedIn, 'boolean');
      await answered('nolt_queue_status');

      await answered('nolt_sync_instance');
      const sync = invokes.filter((entry) => entry.cmd === 'nolt_sync_instance');
      assert.deepEqual(sync.map((entry) => entry.args), [{ profile }]);

      // Quiet core: the next game and account poll follows after 8 s, never sooner.
      const polls = () => invokes.filter((entry) => entry.cmd === 'nolt_game_status').map((entry) => entry.at);
      const first = polls()[0];
      await invoked('nolt_game_status', 2, 20000).catch(() => undefined); // none: the assertion below says so
      const rounds = polls();
      assert.equal(rounds.length, 2, 'a second poll came');
      assert.ok(rounds[1] - first >= 7500, `the second poll came after ${rounds[1] - first} ms`);
    } finally {
      await close();
    }
  });
});

describe('English', () => {
  test('shows the fixed texts and a core error in English', async () => {
    const { page, close } = await openPage(browser, harness, { language: 'en' });
    try {
      assert.equal(await page.locator('html').getAttribute('lang'), 'en');
      assert.deepEqual(await page.locator('.sidebar .nav-item').allInnerTexts(), [
        englishOf('Strona główna'),
        englishOf('Instancje'),
        englishOf('Odkrywaj'),
        englishOf('Personalizacja'),
        englishOf('Ustawienia'),
      ]);

      // The core refuses the full-screen toggle here (the harness has no window);
      // the toast shows its text the way errorText shows it in English.
      const refusal = await harness.invoke('nolt_toggle_fullscreen');
      assert.equal(typeof refusal.err, 'string', 'the harness refuses the toggle');
      await button(page, englishOf('Przełącz pełny ekran')).click();
      const toast = page.getByRole('status').filter({ has: page.locator('svg') });
      await toast.waitFor();
      assert.equal(await toast.innerText(), englishOf('Pełny ekran: ') + englishOf(refusal.err));
      assert.notEqual(englishOf('Pełny ekran: '), 'Pełny ekran: ');
      await screenshot(page, 'toast-en');
    } finally {
      await close();
    }
  });
});

describe('error boundary', () => {
  test('replaces the page with the recovery screen, and reloading recovers', async () => {
    // The update check answers with a release whose version is not a text: the banner
    // cannot render it and the whole page falls to the recovery screen.
    let broken = true;
    const answer = (cmd) => {
      if (!broken) return undefined;
      if (cmd === 'nolt_update_configuration') return { ok: { state: 'configured', current: '1.0.0' } };
      if (cmd === 'nolt_update_check') {
        return { ok: { state: 'available', current: '1.0.0', version: { broken: true }, bytes: 1, sha256: 'x', expiresAt: Date.now() / 1000 + 3600 } };
      }
      return undefined;
    };
    const { page, errors, close } = await openPage(browser, harness, { answer });
    try {
      const failure = page.locator('main.app-failure[role="alert"]');
      await failure.waitFor();
      assert.equal(await failure.locator('h1').innerText(), 'Interfejs napotkał błąd');
      assert.equal(await page.locator('.app').count(), 0);
      assert.deepEqual(errors, [], 'the boundary catches the failure');
      await screenshot(page, 'error-boundary');
      broken = false;
      await button(page, 'Załaduj ponownie').click();
      await page.locator('.app').waitFor();
      assert.equal(await litItem(page).innerText(), 'Strona główna');
    } finally {
      await close();
    }
  });

  test('an available update shows the bell and the banner until "Później"', async () => {
    const answer = (cmd) => {
      if (cmd === 'nolt_update_configuration') return { ok: { state: 'configured', current: '1.0.0' } };
      if (cmd === 'nolt_update_check') {
        return { ok: { state: 'available', current: '1.0.0', version: '1.0.1', bytes: 1, sha256: 'x', expiresAt: Date.now() / 1000 + 3600 } };
      }
      return undefined;
    };
    const { page, close } = await openPage(browser, harness, { answer });
    try {
      const banner = page.locator('.update-banner[role="status"]');
      await banner.waitFor();
      assert.match(await banner.innerText(), /Dostępna aktualizacja · NOLT 1\.0\.1/);
      await button(page, 'Powiadomienia').click();
      assert.match(await page.locator('.notifications').innerText(), /Dostępna aktualizacja · 1\.0\.1/);
      await screenshot(page, 'update-notifications');
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('.notifications').count(), 0, 'Escape closes the notifications');
      await button(page, 'Później').click();
      assert.equal(await banner.count(), 0);
      assert.equal(await button(page, 'Powiadomienia').count(), 1, 'the bell stays');
    } finally {
      await close();
    }
  });
});

describe('layout', () => {
  const pages = [
    ['home', null],
    ['instances', 'Instancje'],
    ['discover', 'Odkrywaj'],
    ['settings', 'Ustawienia'],
    ['downloads', 'Otwórz pobieranie'],
  ];

  for (const [width, height] of [
    [1280, 800],
    [850, 600],
  ]) {
    test(`holds at ${width}×${height}`, async () => {
      const instances = [
        { id: 'l1', name: 'Survival z przyjaciółmi', version: '1.21.4', loader: 'Fabric', ram: 6, favorite: true, lastPlayed: 1735689600000 },
        { id: 'l2', name: 'Kreatywny', version: '1.20.1', loader: 'Vanilla', ram: 4, icon: 'image' },
        { id: 'l3', name: 'Paczka z bardzo długą nazwą, która musi się zmieścić w wierszu', version: '1.21.1', loader: 'Quilt', ram: 8, icon: 'cpu' },
      ];
      const store = { instances, preferences: { accent: '#ff8a24', ram: 4, compact: false, motion: true, panorama: 'animated' } };
      const { page, close } = await openPage(browser, harness, { width, height, storage: { 'nolt.ui.v1': JSON.stringify(store) } });
      try {
        for (const [name, label] of pages) {
          if (label) await button(page, label).first().click();
          const box = await page.evaluate(() => ({
            scrollWidth: document.documentElement.scrollWidth,
            innerWidth: window.innerWidth,
            sidebar: document.querySelector('.sidebar').getBoundingClientRect().toJSON(),
            topbar: document.querySelector('.topbar').getBoundingClientRect().toJSON(),
            main: document.querySelector('.main').getBoundingClientRect().toJSON(),
          }));
          assert.ok(box.scrollWidth <= box.innerWidth, `${name}: no sideways scrolling (${box.scrollWidth} > ${box.innerWidth})`);
          assert.equal(box.sidebar.height, height, `${name}: the sidebar fills the window's height`);
          assert.ok(box.topbar.left >= box.sidebar.right - 1, `${name}: the top bar sits beside the sidebar`);
          assert.ok(box.main.top >= box.topbar.bottom - 1, `${name}: the content starts under the top bar`);
          await screenshot(page, name);
        }
      } finally {
        await close();
      }
    });
  }
});
