// The page "updates": the signed release channel's state, the check, the staged
// package and its manual options, the install button, and the local signature test.
// Nothing installs without a click on the update button.

import { useState } from 'react';
import type { UpdateModel } from '../shell/viewProps';
import { Fold } from '../shared/Fold';
import { formatMiB } from '../shared/formatters';
import { errorText, invokeCommand } from '../shared/invoke';
import { translate } from '../shared/translate';

/** `nolt_update_self_test`. */
interface SelfTestResult {
  passed: number;
  total: number;
}

export interface UpdatePanelProps {
  update: UpdateModel;
  /** True while the game is being prepared or runs. */
  gameBusy: boolean;
  invoke?: typeof invokeCommand;
  now?: () => number;
}

function heroTitle(update: UpdateModel, offered: boolean, current: boolean): string {
  if (update.stage !== null) return translate('Paczka zweryfikowana');
  if (offered) return translate('Dostępna aktualizacja');
  if (current) return translate('Masz aktualną wersję');
  return translate('Aktualizacje NOLT');
}

function heroText(update: UpdateModel, offered: boolean, current: boolean, configured: boolean): string {
  if (update.working === 'install') return translate('Instalowanie aktualizacji…');
  if (update.stage !== null) return translate('Pobieranie zakończono. Nic nie zostało zainstalowane.');
  if (offered) return `NOLT ${update.release!.version}`;
  if (current) return translate('Zweryfikowano podpis wydania. Nie ma nowszej wersji.');
  if (configured) return translate('Sprawdź podpisane wydania NOLT.');
  return translate('Kanał aktualizacji nie jest jeszcze aktywny. Pobierz instalator ze strony projektu.');
}

function channelText(update: UpdateModel): string {
  if (update.configuration === null) return translate('Odczytywanie…');
  if (update.configuration.state === 'configured') return translate('Skonfigurowano');
  if (update.configuration.state === 'invalid') return translate('Nieprawidłowa konfiguracja');
  return translate('Nie skonfigurowano');
}

function updateButtonText(update: UpdateModel): string {
  if (update.working === 'stage') return translate('Pobieranie i weryfikacja…');
  if (update.working === 'install') return translate('Instalowanie aktualizacji…');
  return translate('Zaktualizuj i uruchom ponownie');
}

function SignatureSelfTest({ invoke }: { invoke: typeof invokeCommand }) {
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<SelfTestResult | null>(null);
  const [error, setError] = useState('');
  const run = () => {
    if (running) return;
    setRunning(true);
    setError('');
    invoke<SelfTestResult>('nolt_update_self_test')
      .then(setResult, (failure) => {
        setResult(null);
        setError(errorText(failure));
      })
      .finally(() => setRunning(false));
  };
  return (
    <section className="panel update-self-test">
      <div className="panel-title">
        <h2>{translate('Kontrola podpisu aktualizacji')}</h2>
        <span className="tag">Ed25519 · SHA-256</span>
      </div>
      <p>
        {translate(
          'Test lokalny wykorzystuje jednorazowy klucz i syntetyczne dane. Nie łączy się z serwerem ani nie potwierdza oficjalnego kanału.',
        )}
      </p>
      <button type="button" className="ghost" disabled={running} onClick={run}>
        {running ? translate('Sprawdzanie…') : translate('Uruchom test podpisu')}
      </button>
      {result !== null && (
        <p className={result.passed === result.total ? 'metadata-success' : 'notice-caution'} role="status">
          {translate('Wynik testu podpisu: ')}
          {result.passed}/{result.total}
        </p>
      )}
      {error !== '' && (
        <p className="warning" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}

export function UpdatePanel({ update, gameBusy, invoke = invokeCommand, now = Date.now }: UpdatePanelProps) {
  const configured = update.configuration?.state === 'configured';
  const release = update.release;
  const offered = release !== null && release.state === 'available';
  const current = release !== null && release.state === 'current';
  const staged = update.stage !== null;
  const idle = update.working === null;
  const expired = offered && !(typeof release.expiresAt === 'number' && release.expiresAt > now() / 1000);
  const alert = update.configError !== '' ? update.configError : update.error;
  return (
    <>
      <section className="panel update-panel">
        <div className="panel-title">
          <h2>{translate('Aktualizacje NOLT')}</h2>
          <span className="tag">1.0.0</span>
        </div>
        <div className="update-hero">
          <span className="update-hero-mark" aria-hidden="true">
            {staged || current ? '✓' : '↻'}
          </span>
          <div>
            <strong>{heroTitle(update, offered, current)}</strong>
            <p>{heroText(update, offered, current, configured)}</p>
          </div>
        </div>
        <dl className="release-details">
          <div>
            <dt>{translate('Oficjalny klucz i kanał wydań')}</dt>
            <dd>{channelText(update)}</dd>
          </div>
          {offered && (
            <>
              <div>
                <dt>{translate('Dostępna wersja')}</dt>
                <dd>{release.version}</dd>
              </div>
              <div>
                <dt>{translate('Rozmiar paczki')}</dt>
                <dd>{formatMiB(release.bytes)}</dd>
              </div>
              <div>
                <dt>{translate('Podpis manifestu')}</dt>
                <dd>Ed25519 ✓</dd>
              </div>
            </>
          )}
        </dl>
        <label className="setting">
          <span>
            {translate('Sprawdzaj aktualizacje automatycznie')}
            <small>
              {translate('Przy starcie i co 6 godzin, kiedy launcher jest widoczny. Pobierany jest tylko podpisany manifest.')}
            </small>
          </span>
          <input type="checkbox" checked={update.auto} onChange={(event) => update.setAuto(event.currentTarget.checked)} />
        </label>
        {alert !== '' && (
          <p className="warning" role="alert">
            {alert}
          </p>
        )}
        {gameBusy && (
          <p className="notice-caution" role="status">
            {translate('Najpierw zamknij Minecraft.')}
          </p>
        )}
        <div className="update-actions">
          <button type="button" className="ghost" disabled={!configured || !idle} onClick={update.check}>
            {update.working === 'check' ? translate('Sprawdzanie…') : translate('Sprawdź aktualizacje')}
          </button>
          {(staged || offered) && (
            <button
              type="button"
              className="primary"
              disabled={!configured || gameBusy || !(staged || update.available) || !idle}
              onClick={update.install}
            >
              {updateButtonText(update)}
            </button>
          )}
        </div>
        {expired && !staged && <p className="notice-caution">{translate('Manifest wygasł. Sprawdź aktualizacje ponownie.')}</p>}
        {(staged || offered) && (
          <>
            <p>
              {translate(
                'Po kliknięciu Zaktualizuj launcher pobierze i sprawdzi wydanie, zamknie się i uruchomi instalację z widocznym postępem. Po udanej instalacji NOLT uruchomi się ponownie.',
              )}
            </p>
            <Fold title={translate('Opcje ręczne')}>
              {update.stage === null ? (
                <button type="button" className="ghost" disabled={!update.available || !idle} onClick={update.download}>
                  {translate('Pobierz zweryfikowany instalator')}
                </button>
              ) : (
                <div className="update-staged">
                  <strong>{translate('Zapisano zweryfikowaną paczkę')}</strong>
                  <code>{update.stage.folder}</code>
                  <code>{update.stage.archive}</code>
                  <button type="button" className="ghost" disabled={!idle} onClick={update.verify}>
                    {update.working === 'verify' ? translate('Sprawdzanie…') : translate('Sprawdź paczkę ponownie')}
                  </button>
                  {update.verifiedAgain && <p className="metadata-success">{translate('Podpis i suma paczki ponownie zweryfikowane.')}</p>}
                </div>
              )}
            </Fold>
          </>
        )}
        <small>{translate('NOLT sprawdza podpis i integralność. Instalacja wymaga kliknięcia przycisku aktualizacji.')}</small>
      </section>
      <SignatureSelfTest invoke={invoke} />
      <section className="panel">
        <h2>{translate('Co nowego w 1.0.0?')}</h2>
        <ul>
          <li>{translate('Ulubione, filtry i statystyki biblioteki.')}</li>
          <li>{translate('Historia sesji i szybki powrót do gry.')}</li>
          <li>{translate('Filtr rodzaju zadania i odświeżanie kolejki.')}</li>
        </ul>
      </section>
    </>
  );
}
