// The account and security pages in headless Chromium against the real core: the
// readiness and vault-state texts of a build without sign-in, in both languages; a
// sign-in through the stand-in browser with the fake Microsoft world, remembered and
// forgotten with the confirmation, renewed and signed out; the security self-test
// against the real keyring, and each failure row of a failing test.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { fakesMissing, profileName, startAccountFakes } from './accountWorld.mjs';
import { englishOf, launchBrowser, openPage, screenshot, startHarness } from './support.mjs';

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const tr = (language) => (text) => (language === 'pl' ? text : englishOf(text));
const button = (page, name) => page.getByRole('button', { name, exact: true });

const vaultLabels = {
  'not-checked': 'Magazyn sesji: jeszcze niesprawdzony.',
  saved: 'Sesja zapisana i potwierdzona w Windows.',
  restored: 'Przywrócono sesję z Windows.',
  'not-saved': 'Brak zapisanej sesji NOLT w Windows.',
  'vault-unavailable': 'Magazyn Windows niedostępny.',
  'read-failed': 'Nie można odczytać sesji Windows.',
};

async function openProfile(page, t) {
  await button(page, t('Profil')).click();
  await page.getByRole('heading', { name: t('Konto Microsoft') }).waitFor();
}

async function openSecurity(page, t) {
  await button(page, t('Ustawienia')).click();
  await button(page, t('Zaawansowane')).click();
  await page.locator('.ux-advanced-links').getByRole('button', { name: t('Bezpieczeństwo') }).click();
  await page.locator('.security-panel').waitFor();
}

const vaultLine = (page) => page.locator('.vault-state');
const headerBadge = (page) => page.locator('.account-header .feature-state');

describe('account page of a build without an application id', () => {
  let harness;
  before(async () => {
    harness = await startHarness();
  });
  after(async () => {
    await harness?.stop();
  });

  for (const language of ['pl', 'en']) {
    test(`keeps the sign-in off, warns about the AppID and names the vault state (${language})`, async () => {
      const t = tr(language);
      const { page, errors, close } = await openPage(browser, harness, { language });
      try {
        await openProfile(page, t);
        await page.getByText(t('Logowanie wymaga konfiguracji zatwierdzonego AppID NOLT na Windows x64.')).waitFor();
        assert.equal(await button(page, t('Zaloguj przez Microsoft')).isDisabled(), true);
        assert.equal(await headerBadge(page).innerText(), `○ ${t('Nie zalogowano')}`);
        const { ok: status } = await harness.invoke('nolt_account_status');
        assert.equal(await vaultLine(page).innerText(), `${t(vaultLabels[status.vaultState])} (${status.vaultState})`);
        await page.getByText(t('Szczegóły konfiguracji')).click();
        await page.getByText(t('Wymagana rejestracja aplikacji Microsoft Entra.')).waitFor();
        await page.getByText(t('Konfiguracja dewelopera')).click();
        await page.getByText('Authorization Code + PKCE S256').waitFor();
        await screenshot(page, `account-no-appid-${language}`);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }
});

describe('sign-in through the stand-in browser', { skip: fakesMissing }, () => {
  let fakes;
  let harness;
  before(async () => {
    fakes = await startAccountFakes();
    harness = await startHarness({ settings: fakes.settings() });
  });
  after(async () => {
    await harness?.invoke('nolt_account_forget').catch(() => undefined);
    await harness?.stop();
    await fakes?.stop();
  });

  // Each test starts signed out, whatever the one before left.
  const signOut = () => harness.invoke('nolt_account_sign_out');

  test('signs in renewable and remembered, forgets and remembers with the confirmation, renews and signs out', async () => {
    await signOut();
    const t = tr('pl');
    const { page, errors, close } = await openPage(browser, harness);
    try {
      await openProfile(page, t);
      await page.getByRole('checkbox', { name: 'Zapamiętaj i automatycznie odnawiaj sesję w Windows' }).check();
      await button(page, 'Zaloguj przez Microsoft').click();
      await page.locator('.account-title').getByText(profileName).waitFor({ timeout: 60000 });
      assert.equal(await headerBadge(page).innerText(), '✓ Aktywna sesja');
      await page.getByText('Sesja odnawialna', { exact: true }).waitFor();
      await vaultLine(page).filter({ hasText: 'Sesja zapisana i potwierdzona w Windows. (saved)' }).waitFor();
      await screenshot(page, 'account-signed-in');

      await button(page, 'Usuń zapisaną sesję').click();
      await page.getByRole('status').filter({ hasText: 'Operacja zakończona.' }).waitFor();
      await vaultLine(page).filter({ hasText: '(not-saved)' }).waitFor();

      let asked = '';
      page.once('dialog', (dialog) => {
        asked = dialog.message();
        dialog.dismiss();
      });
      const calls = [];
      page.on('request', (request) => request.url().endsWith('/invoke') && calls.push(JSON.parse(request.postData() ?? '{}').cmd));
      await button(page, 'Zapamiętaj sesję').click();
      assert.equal(asked, 'Zapisać poświadczenie sesji w Menedżerze poświadczeń Windows?');
      assert.equal(calls.includes('nolt_account_remember'), false);
      page.once('dialog', (dialog) => dialog.accept());
      await button(page, 'Zapamiętaj sesję').click();
      await vaultLine(page).filter({ hasText: 'Sesja zapisana i potwierdzona w Windows. (saved)' }).waitFor();
      assert.equal(calls.includes('nolt_account_remember'), true);

      await button(page, 'Odnów sesję').click();
      await page.getByRole('status').filter({ hasText: 'Operacja zakończona.' }).waitFor();
      assert.equal(await headerBadge(page).innerText(), '✓ Aktywna sesja');

      await button(page, 'Wyloguj').click();
      await button(page, 'Zaloguj przez Microsoft').waitFor();
      assert.equal(await headerBadge(page).innerText(), '○ Nie zalogowano');
      await screenshot(page, 'account-signed-out');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('reads in English after a sign-in', async () => {
    await signOut();
    const t = tr('en');
    const { page, errors, close } = await openPage(browser, harness, { language: 'en' });
    try {
      await openProfile(page, t);
      await button(page, t('Zaloguj przez Microsoft')).click();
      await page.locator('.account-title').getByText(profileName).waitFor({ timeout: 60000 });
      assert.equal(await headerBadge(page).innerText(), `✓ ${t('Aktywna sesja')}`);
      await page.getByText(t('Szczegóły konfiguracji')).click();
      await page.getByText(t('Własny identyfikator skonfigurowany na etapie budowania aplikacji.')).waitFor();
      await screenshot(page, 'account-signed-in-en');
      await button(page, t('Wyloguj')).click();
      await button(page, t('Zaloguj przez Microsoft')).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('security page', () => {
  let harness;
  before(async () => {
    harness = await startHarness();
  });
  after(async () => {
    await harness?.stop();
  });

  const rows = (page) =>
    page.locator('.check-row').evaluateAll((found) =>
      found.map((row) => [row.querySelector('b').textContent, row.querySelector('small').textContent, row.querySelector('.feature-state').textContent]),
    );

  for (const language of ['pl', 'en']) {
    test(`the self-test against the real keyring passes every row (${language})`, { skip: !process.env.NOLT_IN_DBUS && 'needs the D-Bus session with an unlocked keyring of scripts/test' }, async () => {
      const t = tr(language);
      const { page, errors, close } = await openPage(browser, harness, { language });
      try {
        await openSecurity(page, t);
        assert.deepEqual((await rows(page)).slice(-2).map(([, , badge]) => badge), [`○ ${t('Do sprawdzenia')}`, `○ ${t('Do sprawdzenia')}`]);
        await button(page, t('Wykonaj test bezpieczeństwa')).click();
        await page.locator('.check-row .feature-state').filter({ hasText: t('Test poprawny') }).nth(1).waitFor({ timeout: 30000 });
        assert.deepEqual((await rows(page)).slice(-2), [
          [t('Generator i PKCE'), t('Generator systemowy, PKCE S256 i porównanie state: test poprawny.'), `✓ ${t('Test poprawny')}`],
          [t('Menedżer poświadczeń Windows'), t('Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne.'), `✓ ${t('Test poprawny')}`],
        ]);
        await screenshot(page, `security-test-passed-${language}`);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }

  // The core's own failure texts, as a failing store or generator gives them.
  const failures = [
    'Nie można otworzyć magazynu Windows.',
    'Nie można utworzyć nowego wpisu testowego.',
    'Windows nie usunął wpisu testowego. Sprawdź Menedżera poświadczeń.',
    'Nie potwierdzono usunięcia wpisu testowego.',
    'Nie udało się zapisać i odczytać wpisu testowego w Windows.',
  ];

  test('each failure of the store shows its own text in an error row; a failed command shows the page error', async () => {
    let next = 0;
    let broken = false;
    const { page, errors, close } = await openPage(browser, harness, {
      answer: (cmd) => {
        if (cmd !== 'nolt_security_test') return undefined;
        if (broken) return { err: 'Test zabezpieczeń został przerwany.' };
        const vaultMessage = failures[next];
        next += 1;
        return { ok: { pkceOk: next !== 1, pkceMessage: next === 1 ? 'Niepoprawny wynik testu PKCE.' : 'Generator systemowy, PKCE S256 i porównanie state: test poprawny.', vaultOk: false, vaultMessage } };
      },
    });
    try {
      await openSecurity(page, tr('pl'));
      for (const [index, message] of failures.entries()) {
        await button(page, 'Wykonaj test bezpieczeństwa').click();
        await page.locator('.check-row').last().filter({ hasText: message }).waitFor();
        const [pkce, vault] = (await rows(page)).slice(-2);
        assert.deepEqual(vault, ['Menedżer poświadczeń Windows', message, '! Błąd testu']);
        assert.equal(pkce[2], index === 0 ? '! Błąd testu' : '✓ Test poprawny');
      }
      await screenshot(page, 'security-test-failed');
      broken = true;
      await button(page, 'Wykonaj test bezpieczeństwa').click();
      await page.getByRole('alert').filter({ hasText: 'Nie można wykonać lokalnego testu. Uruchom NOLT w aplikacji na Windows.' }).waitFor();
      assert.deepEqual((await rows(page)).slice(-1)[0][2], '○ Do sprawdzenia');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
