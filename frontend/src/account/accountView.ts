// What the account and security page shows for the replies of the core: the readiness
// of the sign-in, the account status and the self-test result.

import { translate } from '../shared/translate';
import type { AccountStatus } from '../shell/records';

/** `nolt_auth_readiness`. */
export interface AuthReadiness {
  clientId: string | null;
  clientIdInvalid: boolean;
  redirectUri: string;
  approval?: string;
  loginAvailable: boolean;
}

/** `nolt_security_test`. */
export interface SecurityTestResult {
  pkceOk: boolean;
  pkceMessage: string;
  vaultOk: boolean;
  vaultMessage: string;
}

export type CheckState = 'ok' | 'error' | 'configured' | 'pending';

export interface Badge {
  state: CheckState;
  label: string;
}

export interface CheckRowData {
  name: string;
  description: string;
  badge: Badge;
}

/** The short label of a signed-in account, in the header and on the game-services row. */
export const signedInLabel = () => translate('Aktywna sesja');

const vaultLabels: Readonly<Record<string, string>> = {
  'not-checked': 'Magazyn sesji: jeszcze niesprawdzony.',
  checking: 'Sprawdzanie zapisanej sesji…',
  saved: 'Sesja zapisana i potwierdzona w Windows.',
  restored: 'Przywrócono sesję z Windows.',
  'not-saved': 'Brak zapisanej sesji NOLT w Windows.',
  'manual-only': 'Starszy zapis wymaga ręcznego przywrócenia.',
  'too-large': 'Sesja przekracza limit magazynu Windows.',
  'write-failed': 'Windows odmówił zapisu sesji.',
  'readback-failed': 'Nie potwierdzono zapisu sesji.',
  'read-failed': 'Nie można odczytać sesji Windows.',
  'vault-unavailable': 'Magazyn Windows niedostępny.',
  'delete-failed': 'Nie można usunąć zapisanej sesji.',
  invalid: 'Nieprawidłowy zapis sesji.',
  'restore-failed': 'Nie przywrócono sesji. Spróbuj ręcznie lub zaloguj ponownie.',
  'renewal-unavailable': 'Microsoft nie udostępnił odnawialnej sesji.',
  'not-supported': 'Magazyn sesji wymaga Windows.',
};

/** The vault state's label, then its code in parentheses. */
export function vaultStateText(code: string): string {
  const label = Object.hasOwn(vaultLabels, code) ? vaultLabels[code] : 'Stan magazynu nieznany.';
  return `${translate(label)} (${code})`;
}

/** Signed in, or holding a renewable session: the page offers sign-out and account change. */
export function hasAccount(status: AccountStatus | null): boolean {
  return status?.signedIn === true || status?.canRenew === true;
}

export function headerBadge(status: AccountStatus | null, signingIn: boolean): Badge {
  if (status?.signedIn === true) return { state: 'ok', label: signedInLabel() };
  if (status?.canRenew === true) return { state: 'pending', label: translate('Wymaga odnowienia') };
  if (signingIn) return { state: 'pending', label: translate('Trwa logowanie…') };
  return { state: 'pending', label: translate('Nie zalogowano') };
}

export function headerName(status: AccountStatus | null): string {
  return hasAccount(status) && typeof status?.name === 'string' ? status.name : translate('Nie zalogowano');
}

export function configurationRows(readiness: AuthReadiness | null, status: AccountStatus | null): CheckRowData[] {
  const clientRow: CheckRowData =
    readiness?.clientId
      ? {
          name: translate('Identyfikator aplikacji NOLT'),
          description: translate('Własny identyfikator skonfigurowany na etapie budowania aplikacji.'),
          badge: { state: 'configured', label: translate('Skonfigurowano') },
        }
      : readiness?.clientIdInvalid
        ? {
            name: translate('Identyfikator aplikacji NOLT'),
            description: translate('Identyfikator w konfiguracji kompilacji ma nieprawidłowy format.'),
            badge: { state: 'error', label: translate('Nieprawidłowy') },
          }
        : {
            name: translate('Identyfikator aplikacji NOLT'),
            description: translate('Wymagana rejestracja aplikacji Microsoft Entra.'),
            badge: { state: 'pending', label: translate('Brak ID') },
          };
  const servicesRow: CheckRowData = {
    name: translate('Dostęp Minecraft Services'),
    description: translate('Zgoda Mojang musi zostać potwierdzona przez usługę, nie przez pole wyboru w launcherze.'),
    badge:
      status?.signedIn === true
        ? { state: 'ok', label: signedInLabel() }
        : { state: 'pending', label: translate('Niezweryfikowany') },
  };
  return [clientRow, servicesRow];
}

const implemented = (): Badge => ({ state: 'configured', label: translate('Wdrożono') });

function testBadge(result: SecurityTestResult | null, ok: (result: SecurityTestResult) => boolean): Badge {
  if (result === null) return { state: 'pending', label: translate('Do sprawdzenia') };
  return ok(result) ? { state: 'ok', label: translate('Test poprawny') } : { state: 'error', label: translate('Błąd testu') };
}

/** The rows of the security page; the last two show the self-test. */
export function securityRows(result: SecurityTestResult | null, translateError: (text: string) => string): CheckRowData[] {
  return [
    {
      name: translate('Polityka zasobów interfejsu (CSP)'),
      description: translate(
        'Konfiguracja ogranicza skrypty, połączenia, obrazy i osadzanie obcych stron. Deweloperski localhost ma osobne reguły.',
      ),
      badge: implemented(),
    },
    {
      name: translate('Nawigacja i uprawnienia'),
      description: translate('WebView ograniczony do lokalnej aplikacji. Brak ogólnego dostępu do systemu plików i poleceń przez pluginy.'),
      badge: implemented(),
    },
    {
      name: translate('Pobieranie plików'),
      description: translate(
        'HTTPS, ograniczone źródła, sumy kontrolne, limity oraz kontrola ścieżek. Sumy poświadczają zgodność, nie bezpieczeństwo kodu.',
      ),
      badge: implemented(),
    },
    {
      name: translate('Kontrola archiwów i zapisanych plików'),
      description: translate(
        'Przed rozpakowaniem Java i paczek sprawdzamy nazwy, typy, limity i konflikty wpisów. Pobrane pliki gry, Java, mody i pliki paczek są dodatkowo sprawdzane po zapisaniu.',
      ),
      badge: implemented(),
    },
    {
      name: translate('Audyt zależności'),
      description: translate(
        'Uruchom AUDIT-NOLT.bat w katalogu projektu, aby sprawdzić lokalne wersje zależności. Wynik nie jest automatycznie pobierany w launcherze.',
      ),
      badge: { state: 'pending', label: translate('Do sprawdzenia') },
    },
    {
      name: translate('Kopie zapisów świata'),
      description: translate(
        'Kopie lokalne z manifestem SHA-256. Zmiana wersji lub modloadera wymaga zamkniętej gry i utworzenia kopii niepustego folderu saves.',
      ),
      badge: implemented(),
    },
    {
      name: translate('Generator i PKCE'),
      description: result ? translateError(result.pkceMessage) : translate('Natywny test generatora systemowego, S256 i porównania state.'),
      badge: testBadge(result, (r) => r.pkceOk),
    },
    {
      name: translate('Menedżer poświadczeń Windows'),
      description: result
        ? translateError(result.vaultMessage)
        : translate('Test zapisze, odczyta i usunie sztuczny wpis; nie potrzebuje danych konta.'),
      badge: testBadge(result, (r) => r.vaultOk),
    },
  ];
}

const markers: Readonly<Record<string, string>> = { ok: '✓', error: '!', configured: '·' };

/** The badge's text: its state's marker, then its label. */
export function badgeText(badge: Badge): string {
  return `${markers[badge.state] ?? '○'} ${badge.label}`;
}
