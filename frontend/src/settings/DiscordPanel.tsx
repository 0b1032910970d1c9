// The Discord presence setting: the state the core reports, the switch, what the
// state means for the user, and a way to read the state again.

import { translate } from '../shared/translate';
import type { DiscordModel } from '../shell/viewProps';
import type { DiscordStatus } from '../shell/records';

function headState(status: DiscordStatus | null): string {
  if (status === null) return translate('Odczytywanie…');
  if (!status.configured) return translate('Nie skonfigurowano');
  if (!status.enabled) return translate('Wyłączono');
  if (status.state === 'connected') return translate('Aktywność udostępniana');
  if (status.state === 'unavailable') return translate('Discord niedostępny');
  return translate('Oczekiwanie na grę');
}

function enabledHint(state: string): string {
  if (state === 'connected') {
    return translate('Discord potwierdził odbiór aktywności gry. Widoczność zależy od ustawień prywatności Discorda.');
  }
  if (state === 'unavailable') return translate('Uruchom aplikację Discord na komputerze. NOLT ponawia połączenie podczas gry.');
  return translate('Uruchom Minecraft z NOLT, aby wysłać aktywność.');
}

export function DiscordPanel({ model }: { model: DiscordModel }) {
  const { status, working, checking } = model;
  const configured = status?.configured === true;
  const enabled = status?.enabled === true;
  return (
    <section className="panel settings-panel discord-panel">
      <div className="panel-head">
        <h2>Discord</h2>
        <span className="muted" role="status">
          {headState(status)}
        </span>
      </div>
      <label className="setting">
        <span>
          <b>{translate('Udostępniaj aktywność w Discordzie')}</b>
          <small>{translate('Discord Rich Presence: gra i czas sesji. Bez nicku, adresu serwera i danych konta.')}</small>
        </span>
        <input
          type="checkbox"
          checked={enabled}
          disabled={!configured || working}
          onChange={(event) => model.toggle(event.currentTarget.checked)}
        />
      </label>
      {status !== null && !configured && (
        <p className="muted">{translate('Integracja wymaga publicznego identyfikatora aplikacji Discord w kompilacji NOLT.')}</p>
      )}
      {enabled && status !== null && (
        <div className="setting">
          <p className="muted">{enabledHint(status.state)}</p>
          <button type="button" className="ghost small" disabled={checking || working} onClick={model.refresh}>
            {checking ? translate('Sprawdzanie…') : translate('Odśwież stan Discorda')}
          </button>
        </div>
      )}
      {model.error !== '' && <p role="alert">{model.error}</p>}
      <p className="muted">{translate('Nakładką podczas gry zarządza Discord. NOLT nie wstrzykuje kodu do Minecrafta.')}</p>
    </section>
  );
}
