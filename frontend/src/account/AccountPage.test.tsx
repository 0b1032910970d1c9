import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import { buttonNamed, installShell, removeShell, textOf, type FakeShell } from '../downloads/testSupport';
import type { AccountStatus } from '../shell/records';
import { AccountPage, statusPollMs, type AccountMode } from './AccountPage';
import { vaultStateText, type AuthReadiness } from './accountView';

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const readiness = (patch: Partial<AuthReadiness> = {}): AuthReadiness => ({
  clientId: '8d3c6b2a-51f0-4e7c-9a1d-3b5e6f708192',
  clientIdInvalid: false,
  redirectUri: 'http://localhost',
  approval: 'unverified',
  loginAvailable: true,
  ...patch,
});

const status = (patch: Partial<AccountStatus> = {}): AccountStatus => ({
  signedIn: false,
  name: null,
  busy: false,
  canRenew: false,
  remembered: false,
  vaultState: 'not-checked',
  ...patch,
});

async function show(mode: AccountMode, handlers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const shell = installShell({ nolt_auth_readiness: () => readiness(), nolt_account_status: () => status(), ...handlers });
  const navigation = { security: vi.fn(), account: vi.fn() };
  view = mount(<AccountPage mode={mode} onShowSecurity={navigation.security} onShowAccount={navigation.account} />);
  await settle();
  const root = view.container;
  return {
    shell,
    navigation,
    text: () => textOf(root),
    button: (name: string) => buttonNamed(root, name),
    click: async (name: string) => {
      const button = buttonNamed(root, name);
      if (!button) throw new Error(`no button ${name}`);
      act(() => button.click());
      await settle();
    },
    badge: () => textOf(root.querySelector('.account-header .feature-state')),
    alert: () => textOf(root.querySelector('[role="alert"]')),
  };
}

describe('vault state labels', () => {
  it.each([
    ['not-checked', 'Magazyn sesji: jeszcze niesprawdzony.'],
    ['checking', 'Sprawdzanie zapisanej sesji…'],
    ['saved', 'Sesja zapisana i potwierdzona w Windows.'],
    ['restored', 'Przywrócono sesję z Windows.'],
    ['not-saved', 'Brak zapisanej sesji NOLT w Windows.'],
    ['manual-only', 'Starszy zapis wymaga ręcznego przywrócenia.'],
    ['too-large', 'Sesja przekracza limit magazynu Windows.'],
    ['write-failed', 'Windows odmówił zapisu sesji.'],
    ['readback-failed', 'Nie potwierdzono zapisu sesji.'],
    ['read-failed', 'Nie można odczytać sesji Windows.'],
    ['vault-unavailable', 'Magazyn Windows niedostępny.'],
    ['delete-failed', 'Nie można usunąć zapisanej sesji.'],
    ['invalid', 'Nieprawidłowy zapis sesji.'],
    ['restore-failed', 'Nie przywrócono sesji. Spróbuj ręcznie lub zaloguj ponownie.'],
    ['renewal-unavailable', 'Microsoft nie udostępnił odnawialnej sesji.'],
    ['not-supported', 'Magazyn sesji wymaga Windows.'],
    ['something-new', 'Stan magazynu nieznany.'],
    ['constructor', 'Stan magazynu nieznany.'],
  ])('%s reads "%s" and the code', (code, label) => {
    expect(vaultStateText(code)).toBe(`${label} (${code})`);
  });
});

describe('account mode', () => {
  it.each<[string, Partial<AccountStatus>, string, string]>([
    ['signed in', { signedIn: true, name: 'Nolt_Player' }, 'Nolt_Player', '✓ Aktywna sesja'],
    ['renewable, expired', { canRenew: true, name: 'Nolt_Player' }, 'Nolt_Player', '○ Wymaga odnowienia'],
    ['signing in elsewhere', { busy: true }, 'Nie zalogowano', '○ Trwa logowanie…'],
    ['signed out', {}, 'Nie zalogowano', '○ Nie zalogowano'],
  ])('%s: the header and its badge', async (_, patch, name, badge) => {
    const page = await show('account', { nolt_account_status: () => status(patch) });
    expect(textOf(view!.container.querySelector('.account-title .muted'))).toBe(name);
    expect(page.badge()).toBe(badge);
  });

  it('without a valid client id keeps the sign-in button off and warns about the AppID', async () => {
    const page = await show('account', { nolt_auth_readiness: () => readiness({ clientId: null, clientIdInvalid: true, loginAvailable: false }) });
    expect(page.button('Zaloguj przez Microsoft')!.disabled).toBe(true);
    expect(page.text()).toContain('Logowanie wymaga konfiguracji zatwierdzonego AppID NOLT na Windows x64.');
    act(() => (view!.container.querySelector('summary') as HTMLElement).click());
    await settle();
    expect(page.text()).toContain('Identyfikator w konfiguracji kompilacji ma nieprawidłowy format.');
    expect(page.text()).toContain('! Nieprawidłowy');
    expect(page.button('Przywróć sesję')!.disabled).toBe(false);
  });

  it('shows the failure to read the readiness as the account error', async () => {
    const page = await show('account', {
      nolt_auth_readiness: () => {
        throw 'x';
      },
    });
    expect(page.alert()).toBe('Nie udało się odczytać konfiguracji autoryzacji z części natywnej NOLT.');
  });

  it('during a sign-in started elsewhere shows "Trwa logowanie…" and "Anuluj", which cancels', async () => {
    const page = await show('account', { nolt_account_status: () => status({ busy: true }), nolt_account_cancel: () => null });
    expect(page.button('Trwa logowanie…')!.disabled).toBe(true);
    await page.click('Anuluj');
    expect(page.shell.named('nolt_account_cancel')).toHaveLength(1);
    expect(page.button('Odnów sesję')).toBeUndefined();
    expect(page.button('Przywróć sesję')!.disabled).toBe(true);
  });

  it('signs in with the renew checkbox and takes the reply as the status', async () => {
    let finish: (value: AccountStatus) => void = () => undefined;
    const page = await show('account', { nolt_account_sign_in: () => new Promise((resolve) => (finish = resolve)) });
    act(() => (view!.container.querySelector('input[type="checkbox"]') as HTMLInputElement).click());
    await page.click('Zaloguj przez Microsoft');
    expect(page.shell.named('nolt_account_sign_in')).toEqual([{ renew: true }]);
    expect(page.button('Trwa logowanie…')).toBeDefined();
    expect((view!.container.querySelector('input[type="checkbox"]') as HTMLInputElement).disabled).toBe(true);
    await act(async () => finish(status({ signedIn: true, name: 'Nolt_Player', canRenew: true, remembered: true, vaultState: 'saved' })));
    await settle();
    expect(page.badge()).toBe('✓ Aktywna sesja');
    expect(page.text()).toContain('Sesja odnawialna');
    expect(textOf(view!.container.querySelector('.vault-state'))).toBe('Sesja zapisana i potwierdzona w Windows. (saved)');
    expect(view!.container.querySelector('.vault-state')!.className).toContain('metadata-success');
    for (const name of ['Wyloguj', 'Zmień konto', 'Odnów sesję', 'Zapamiętaj sesję', 'Usuń zapisaną sesję']) expect(page.button(name)).toBeDefined();
  });

  it('shows a sign-in error in the page language', async () => {
    const page = await show('account', {
      nolt_account_sign_in: () => {
        throw 'Logowanie anulowane.';
      },
    });
    await page.click('Zaloguj przez Microsoft');
    expect(page.alert()).toBe('Logowanie anulowane.');
    expect(page.button('Zaloguj przez Microsoft')!.disabled).toBe(false);
  });

  it('declining the remember question sends nothing; accepting remembers and reads the status again', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    let signedIn = status({ signedIn: true, name: 'Nolt_Player' });
    const page = await show('account', { nolt_account_status: () => signedIn, nolt_account_remember: () => null });
    await page.click('Zapamiętaj sesję');
    expect(confirm).toHaveBeenCalledWith('Zapisać poświadczenie sesji w Menedżerze poświadczeń Windows?');
    expect(page.shell.named('nolt_account_remember')).toEqual([]);
    confirm.mockReturnValue(true);
    signedIn = { ...signedIn, remembered: true, vaultState: 'saved' };
    const reads = page.shell.named('nolt_account_status').length;
    await page.click('Zapamiętaj sesję');
    expect(page.shell.named('nolt_account_remember')).toHaveLength(1);
    expect(page.shell.named('nolt_account_status').length).toBe(reads + 1);
    expect(textOf(view!.container.querySelector('[role="status"]'))).toBe('Operacja zakończona.');
    expect(textOf(view!.container.querySelector('.vault-state'))).toBe('Sesja zapisana i potwierdzona w Windows. (saved)');
  });

  it.each([
    ['Odnów sesję', 'nolt_account_renew', { canRenew: true, name: 'Nolt_Player' }],
    ['Przywróć sesję', 'nolt_account_restore', {}],
  ] as const)('"%s" calls %s and shows its reply or its error', async (name, command, before) => {
    let answer: () => unknown = () => status({ signedIn: true, name: 'Nolt_Player', canRenew: true, vaultState: 'restored', remembered: true });
    const page = await show('account', { nolt_account_status: () => status(before), [command]: () => answer() });
    await page.click(name);
    expect(page.badge()).toBe('✓ Aktywna sesja');
    expect(textOf(view!.container.querySelector('[role="status"]'))).toBe('Operacja zakończona.');
    answer = () => {
      throw 'Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.';
    };
    if (command === 'nolt_account_renew') {
      await page.click('Odnów sesję');
      expect(page.alert()).toBe('Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.');
      expect(view!.container.querySelector('[role="status"]')).toBeNull();
    }
  });

  it('asks before changing the account', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const page = await show('account', { nolt_account_status: () => status({ signedIn: true, name: 'A' }), nolt_account_sign_in: () => status() });
    await page.click('Zmień konto');
    expect(confirm).toHaveBeenCalledWith('Zmienić konto? Poprzednia zapisana sesja zostanie usunięta po udanym logowaniu.');
    expect(page.shell.named('nolt_account_sign_in')).toEqual([]);
    confirm.mockReturnValue(true);
    await page.click('Zmień konto');
    expect(page.shell.named('nolt_account_sign_in')).toEqual([{ renew: false }]);
  });

  it('signs out and reads the status again', async () => {
    let current = status({ signedIn: true, name: 'A' });
    const page = await show('account', {
      nolt_account_status: () => current,
      nolt_account_sign_out: () => {
        current = status({ vaultState: 'not-saved' });
        return null;
      },
    });
    await page.click('Wyloguj');
    expect(page.badge()).toBe('○ Nie zalogowano');
    expect(page.button('Zaloguj przez Microsoft')).toBeDefined();
  });

  it('polls the status every 1,800 ms while the document is visible, and stops on unmount', async () => {
    vi.useFakeTimers();
    const shell: FakeShell = installShell({ nolt_auth_readiness: () => readiness(), nolt_account_status: () => status() });
    view = mount(<AccountPage mode="account" onShowSecurity={() => undefined} onShowAccount={() => undefined} />);
    const reads = () => shell.named('nolt_account_status').length;
    expect(reads()).toBe(1);
    await act(async () => vi.advanceTimersByTime(statusPollMs));
    expect(reads()).toBe(2);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    await act(async () => vi.advanceTimersByTime(statusPollMs * 3));
    expect(reads()).toBe(2);
    visibility.mockReturnValue('visible');
    await act(async () => vi.advanceTimersByTime(statusPollMs));
    expect(reads()).toBe(3);
    view.unmount();
    view = undefined;
    await act(async () => vi.advanceTimersByTime(statusPollMs * 3));
    expect(reads()).toBe(3);
  });

  it('links to the security mode', async () => {
    const page = await show('account', {});
    await page.click('Centrum bezpieczeństwa');
    expect(page.navigation.security).toHaveBeenCalledTimes(1);
  });
});

describe('security mode', () => {
  const rowBadges = () =>
    [...view!.container.querySelectorAll('.check-row')].map((row) => [textOf(row.querySelector('b')), textOf(row.querySelector('.feature-state'))]);

  beforeEach(() => window.localStorage.clear());

  it('before a test shows the two test rows as to be checked', async () => {
    await show('security', {});
    expect(rowBadges().slice(-3)).toEqual([
      ['Kopie zapisów świata', '· Wdrożono'],
      ['Generator i PKCE', '○ Do sprawdzenia'],
      ['Menedżer poświadczeń Windows', '○ Do sprawdzenia'],
    ]);
    expect(rowBadges()).toHaveLength(8);
  });

  it.each([
    [true, true, '✓ Test poprawny', '✓ Test poprawny'],
    [true, false, '✓ Test poprawny', '! Błąd testu'],
    [false, true, '! Błąd testu', '✓ Test poprawny'],
  ])('a result with pkceOk %s and vaultOk %s shows its rows and messages', async (pkceOk, vaultOk, pkceBadge, vaultBadge) => {
    let finish: (value: unknown) => void = () => undefined;
    const page = await show('security', { nolt_security_test: () => new Promise((resolve) => (finish = resolve)) });
    await page.click('Wykonaj test bezpieczeństwa');
    expect(page.button('Trwa lokalny test…')!.disabled).toBe(true);
    await act(async () =>
      finish({
        pkceOk,
        pkceMessage: pkceOk ? 'Generator systemowy, PKCE S256 i porównanie state: test poprawny.' : 'Niepoprawny wynik testu PKCE.',
        vaultOk,
        vaultMessage: vaultOk ? 'Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne.' : 'Nie można otworzyć magazynu Windows.',
      }),
    );
    await settle();
    expect(rowBadges().slice(-2).map(([, badge]) => badge)).toEqual([pkceBadge, vaultBadge]);
    expect(page.text()).toContain(vaultOk ? 'Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne.' : 'Nie można otworzyć magazynu Windows.');
  });

  it('a failed test shows the security error and clears the last result', async () => {
    let fail = false;
    const page = await show('security', {
      nolt_security_test: () => {
        if (fail) throw 'Test zabezpieczeń został przerwany.';
        return { pkceOk: true, pkceMessage: 'a', vaultOk: true, vaultMessage: 'b' };
      },
    });
    await page.click('Wykonaj test bezpieczeństwa');
    expect(rowBadges().at(-1)![1]).toBe('✓ Test poprawny');
    fail = true;
    await page.click('Wykonaj test bezpieczeństwa');
    expect(page.alert()).toBe('Nie można wykonać lokalnego testu. Uruchom NOLT w aplikacji na Windows.');
    expect(rowBadges().at(-1)![1]).toBe('○ Do sprawdzenia');
    await page.click('Konfiguracja konta');
    expect(page.navigation.account).toHaveBeenCalledTimes(1);
  });
});
