// The account page ("Konto Microsoft": sign-in, the remembered session, configuration
// details) and the security page ("Centrum bezpieczeństwa": what the program protects and
// the local self-test). Everything it knows of the account comes from the core; it holds
// no token.

import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Fold } from '../shared/Fold';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';
import type { AccountStatus } from '../shell/records';
import {
  badgeText,
  configurationRows,
  hasAccount,
  headerBadge,
  headerName,
  securityRows,
  vaultStateText,
  type AuthReadiness,
  type Badge,
  type CheckRowData,
  type SecurityTestResult,
} from './accountView';

export type AccountMode = 'account' | 'security';

export interface AccountPageProps {
  mode: AccountMode;
  onShowSecurity: () => void;
  onShowAccount: () => void;
}

export const statusPollMs = 1800;

function BadgeMark({ badge }: { badge: Badge }) {
  return <span className={`feature-state check-${badge.state}${badge.state === 'ok' ? '' : ' pending'}`}>{badgeText(badge)}</span>;
}

function CheckRow({ row, children }: { row: CheckRowData; children?: ReactNode }) {
  return (
    <div className="setting check-row">
      <span>
        <b>{row.name}</b>
        <small>{row.description}</small>
        {children}
      </span>
      <BadgeMark badge={row.badge} />
    </div>
  );
}

export function AccountPage({ mode, onShowSecurity, onShowAccount }: AccountPageProps) {
  const [readiness, setReadiness] = useState<AuthReadiness | null>(null);
  const [status, setStatus] = useState<AccountStatus | null>(null);
  const [testResult, setTestResult] = useState<SecurityTestResult | null>(null);
  const [signingInLocally, setSigningInLocally] = useState(false);
  const [testRunning, setTestRunning] = useState(false);
  const [actionRunning, setActionRunning] = useState(false);
  const [renew, setRenew] = useState(false);
  const [accountError, setAccountError] = useState('');
  const [statusLine, setStatusLine] = useState('');
  const [securityError, setSecurityError] = useState('');
  const alive = useRef(true);

  const readStatus = useCallback(() => {
    invokeCommand<AccountStatus>('nolt_account_status').then(
      (reply) => alive.current && setStatus(reply),
      () => undefined,
    );
  }, []);

  useEffect(() => {
    alive.current = true;
    invokeCommand<AuthReadiness>('nolt_auth_readiness').then(
      (reply) => alive.current && setReadiness(reply),
      () => alive.current && setAccountError(translate('Nie udało się odczytać konfiguracji autoryzacji z części natywnej NOLT.')),
    );
    readStatus();
    const timer = window.setInterval(() => {
      if (document.visibilityState !== 'hidden') readStatus();
    }, statusPollMs);
    return () => {
      alive.current = false;
      window.clearInterval(timer);
    };
  }, [readStatus]);

  const signingIn = signingInLocally || status?.busy === true;
  const loginAvailable = readiness?.loginAvailable === true;
  const signedIn = status?.signedIn === true;
  const withAccount = hasAccount(status);

  const signIn = () => {
    if (signingIn || !loginAvailable) return;
    setAccountError('');
    setSigningInLocally(true);
    invokeCommand<AccountStatus>('nolt_account_sign_in', { renew }).then(
      (reply) => {
        if (!alive.current) return;
        setSigningInLocally(false);
        setStatus(reply);
      },
      (failure) => {
        if (!alive.current) return;
        setSigningInLocally(false);
        setAccountError(errorText(failure));
      },
    );
  };

  const changeAccount = () => {
    if (!window.confirm(translate('Zmienić konto? Poprzednia zapisana sesja zostanie usunięta po udanym logowaniu.'))) return;
    signIn();
  };

  const signOut = () => {
    setAccountError('');
    invokeCommand('nolt_account_sign_out').then(
      () => alive.current && readStatus(),
      (failure) => alive.current && setAccountError(errorText(failure)),
    );
  };

  const cancel = () => {
    invokeCommand('nolt_account_cancel').catch((failure) => alive.current && setAccountError(errorText(failure)));
  };

  /** One of the four session actions; `statusReply` when the command answers with the status. */
  const runAction = (command: string, statusReply: boolean) => {
    if (actionRunning) return;
    setActionRunning(true);
    setAccountError('');
    setStatusLine('');
    invokeCommand<AccountStatus>(command).then(
      async (reply) => {
        if (!alive.current) return;
        if (statusReply) setStatus(reply);
        else {
          const fresh = await invokeCommand<AccountStatus>('nolt_account_status').catch(() => null);
          if (!alive.current) return;
          if (fresh) setStatus(fresh);
        }
        setActionRunning(false);
        setStatusLine(translate('Operacja zakończona.'));
      },
      (failure) => {
        if (!alive.current) return;
        setActionRunning(false);
        setAccountError(errorText(failure));
      },
    );
  };

  const remember = () => {
    if (!window.confirm(translate('Zapisać poświadczenie sesji w Menedżerze poświadczeń Windows?'))) return;
    runAction('nolt_account_remember', false);
  };

  const runTest = () => {
    if (testRunning) return;
    setTestRunning(true);
    setTestResult(null);
    setSecurityError('');
    invokeCommand<SecurityTestResult>('nolt_security_test').then(
      (reply) => {
        if (!alive.current) return;
        setTestRunning(false);
        setTestResult(reply);
      },
      () => {
        if (!alive.current) return;
        setTestRunning(false);
        setSecurityError(translate('Nie można wykonać lokalnego testu. Uruchom NOLT w aplikacji na Windows.'));
      },
    );
  };

  if (mode === 'security') {
    return (
      <>
        <section className="panel settings-panel security-panel">
          <div className="panel-head">
            <h2>{translate('Centrum bezpieczeństwa')}</h2>
            <BadgeMark badge={{ state: 'configured', label: translate('Wersja rozwojowa') }} />
          </div>
          <p className="section-description">
            {translate('Ochrona interfejsu i połączeń, a także lokalna kontrola mechanizmów potrzebnych do logowania.')}
          </p>
          <div className="check-rows">
            {securityRows(testResult, errorText).map((row) => (
              <CheckRow key={row.name} row={row} />
            ))}
          </div>
          {securityError !== '' && <p role="alert">{securityError}</p>}
          <div className="account-actions">
            <button type="button" className="primary" disabled={testRunning} onClick={runTest}>
              {testRunning ? translate('Trwa lokalny test…') : translate('Wykonaj test bezpieczeństwa')}
            </button>
            <button type="button" className="ghost" onClick={onShowAccount}>
              {translate('Konfiguracja konta')}
            </button>
          </div>
          <p className="muted">
            {translate('Test lokalny nie jest audytem całego programu. Nie sprawdza autoryzacji Microsoft ani bezpieczeństwa pobranych modów.')}
          </p>
        </section>
        <section className="panel settings-panel">
          <h2>{translate('Jakie dane zapisuje NOLT?')}</h2>
          <p className="section-description">
            {translate(
              'Lokalne preferencje, instancje, katalog wersji, skiny, pliki gry i modów oraz lokalne kopie zapisów świata. Hasła nie są zapisywane. Za zgodą zapisujemy poświadczenie sesji wyłącznie w Menedżerze poświadczeń Windows. Nie ma wysyłania telemetrii przez NOLT.',
            )}
          </p>
          <p className="section-description">
            {translate(
              'Funkcje sieciowe korzystają z usług Microsoft, Xbox, Mojang, Fabric, Adoptium oraz Modrinth. Każde uruchomienie moda pozostaje decyzją użytkownika.',
            )}
          </p>
        </section>
      </>
    );
  }

  const [clientRow, servicesRow] = configurationRows(readiness, status);
  const vaultState = typeof status?.vaultState === 'string' ? status.vaultState : null;
  const actionsDisabled = actionRunning || signingIn;

  return (
    <section className="panel settings-panel account-panel">
      <div className="account-header">
        <span className="avatar account-avatar" aria-hidden="true">
          M
        </span>
        <span className="account-title">
          <h2>{translate('Konto Microsoft')}</h2>
          <span className="muted">{headerName(status)}</span>
        </span>
        <BadgeMark badge={headerBadge(status, signingIn)} />
      </div>
      <p className="section-description">
        {translate('Logowanie odbywa się na stronie Microsoft w domyślnej przeglądarce. NOLT nie przyjmuje haseł ani nie przekazuje tokenów do interfejsu.')}
      </p>
      <Fold title={translate('Szczegóły konfiguracji')}>
        <CheckRow row={clientRow}>{readiness?.clientId && <code className="account-client-id">{readiness.clientId}</code>}</CheckRow>
        <CheckRow row={servicesRow} />
      </Fold>
      {readiness !== null && !loginAvailable && (
        <p className="warning">{translate('Logowanie wymaga konfiguracji zatwierdzonego AppID NOLT na Windows x64.')}</p>
      )}
      {accountError !== '' && <p role="alert">{accountError}</p>}
      <label className="setting">
        <span>
          <b>{translate('Zapamiętaj i automatycznie odnawiaj sesję w Windows')}</b>
        </span>
        <input type="checkbox" checked={renew} disabled={signingIn} onChange={(event) => setRenew(event.currentTarget.checked)} />
      </label>
      {status?.canRenew === true && <p className="tag">{translate('Sesja odnawialna')}</p>}
      <div className="account-actions">
        {withAccount && !signingIn ? (
          <>
            <button type="button" className="ghost" onClick={signOut}>
              {translate('Wyloguj')}
            </button>
            <button type="button" className="ghost" disabled={!loginAvailable} onClick={changeAccount}>
              {translate('Zmień konto')}
            </button>
          </>
        ) : (
          <button type="button" className="primary" disabled={!loginAvailable || signingIn} onClick={signIn}>
            {signingIn ? translate('Trwa logowanie…') : translate('Zaloguj przez Microsoft')}
          </button>
        )}
        {signingIn && (
          <button type="button" className="ghost" onClick={cancel}>
            {translate('Anuluj')}
          </button>
        )}
        <button type="button" className="ghost" onClick={onShowSecurity}>
          {translate('Centrum bezpieczeństwa')}
        </button>
      </div>
      <div className="account-actions">
        {status?.canRenew === true && (
          <button type="button" className="ghost small" disabled={actionsDisabled} onClick={() => runAction('nolt_account_renew', true)}>
            {translate('Odnów sesję')}
          </button>
        )}
        {signedIn ? (
          <button type="button" className="ghost small" disabled={actionsDisabled} onClick={remember}>
            {translate('Zapamiętaj sesję')}
          </button>
        ) : (
          <button type="button" className="ghost small" disabled={actionsDisabled} onClick={() => runAction('nolt_account_restore', true)}>
            {translate('Przywróć sesję')}
          </button>
        )}
        <button type="button" className="ghost small" disabled={actionsDisabled} onClick={() => runAction('nolt_account_forget', false)}>
          {translate('Usuń zapisaną sesję')}
        </button>
      </div>
      {statusLine !== '' && (
        <p role="status" className="metadata-success">
          {statusLine}
        </p>
      )}
      {vaultState !== null && (
        <p className={status?.remembered === true ? 'metadata-success vault-state' : 'muted vault-state'}>{vaultStateText(vaultState)}</p>
      )}
      <p className="muted">
        {translate(
          'Domyślnie sesja jest tylko w pamięci. Zapis w Menedżerze poświadczeń Windows jest opcjonalny; sesja odnawialna wymaga dodatkowej zgody.',
        )}
      </p>
      <Fold title={translate('Konfiguracja dewelopera')}>
        <p className="section-description">
          {translate(
            'Application (client) ID jest publicznym identyfikatorem aplikacji, nie hasłem. Obecna wersja odczytuje go z konfiguracji kompilacji. Nie przechowujemy kluczy aplikacji ani danych logowania.',
          )}
        </p>
        <div className="setting">
          <span>{translate('Przekierowanie OAuth')}</span>
          <code>{readiness?.redirectUri ?? 'http://localhost'}</code>
        </div>
        <div className="setting">
          <span>{translate('Autoryzacja')}</span>
          <code>Authorization Code + PKCE S256</code>
        </div>
        <p className="muted">
          {translate('Wersja testowa: prawdziwe logowanie wymaga zatwierdzonego AppID i skonfigurowanego przekierowania.')}
        </p>
      </Fold>
    </section>
  );
}
