import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { mount, type Mounted } from '../testing/render';
import type { DiscordStatus } from '../shell/records';
import type { DiscordModel } from '../shell/viewProps';
import { DiscordPanel } from './DiscordPanel';

let mounted: Mounted | undefined;
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
});

function model(patch: Partial<DiscordModel>): DiscordModel {
  return { status: null, error: '', working: false, checking: false, askConsent: false, toggle: vi.fn(), refresh: vi.fn(), ...patch };
}

function show(patch: Partial<DiscordModel>) {
  mounted = mount(<DiscordPanel model={model(patch)} />);
  const $ = (selector: string) => mounted!.container.querySelector(selector);
  return {
    head: $('[role="status"]')?.textContent,
    text: mounted.container.textContent ?? '',
    toggle: $('input[type="checkbox"]') as HTMLInputElement,
    refresh: [...mounted.container.querySelectorAll('button')].find((b) => b.className.includes('ghost')) ?? null,
  };
}

const on = (state: string): DiscordStatus => ({ configured: true, enabled: true, state });

describe('Discord panel', () => {
  it.each([
    [null, 'Odczytywanie…', null],
    [{ configured: false, enabled: false, state: 'off' }, 'Nie skonfigurowano', 'Integracja wymaga publicznego identyfikatora aplikacji Discord w kompilacji NOLT.'],
    [{ configured: true, enabled: false, state: 'off' }, 'Wyłączono', null],
    [on('connected'), 'Aktywność udostępniana', 'Discord potwierdził odbiór aktywności gry. Widoczność zależy od ustawień prywatności Discorda.'],
    [on('unavailable'), 'Discord niedostępny', 'Uruchom aplikację Discord na komputerze. NOLT ponawia połączenie podczas gry.'],
    [on('waiting'), 'Oczekiwanie na grę', 'Uruchom Minecraft z NOLT, aby wysłać aktywność.'],
  ] as const)('status %j reads "%s" with the hint %s', (status, head, hint) => {
    const panel = show({ status });
    expect(panel.head).toBe(head);
    if (hint !== null) expect(panel.text).toContain(hint);
    expect(panel.text).toContain('Nakładką podczas gry zarządza Discord. NOLT nie wstrzykuje kodu do Minecrafta.');
    expect(panel.refresh !== null).toBe(status?.enabled === true);
  });

  it('the switch shows the native flag and cannot be used unconfigured or while a switch runs', () => {
    expect(show({ status: on('waiting') }).toggle.checked).toBe(true);
    mounted!.unmount();
    expect(show({ status: { configured: false, enabled: false, state: 'off' } }).toggle.disabled).toBe(true);
    mounted!.unmount();
    expect(show({ status: { configured: true, enabled: false, state: 'off' }, working: true }).toggle.disabled).toBe(true);
  });

  it('the switch asks the model for the other position', () => {
    const toggle = vi.fn();
    mounted = mount(<DiscordPanel model={model({ status: { configured: true, enabled: false, state: 'off' }, toggle })} />);
    act(() => mounted!.container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    expect(toggle).toHaveBeenCalledWith(true);
  });

  it('the refresh button reads the status and waits while a read runs', () => {
    const refresh = vi.fn();
    mounted = mount(<DiscordPanel model={model({ status: on('waiting'), refresh })} />);
    const button = mounted.container.querySelector('button')!;
    expect(button.textContent).toBe('Odśwież stan Discorda');
    act(() => button.click());
    expect(refresh).toHaveBeenCalledOnce();
    mounted.rerender(<DiscordPanel model={model({ status: on('waiting'), refresh, checking: true })} />);
    expect(button.textContent).toBe('Sprawdzanie…');
    expect(button.disabled).toBe(true);
  });

  it('shows the error as an alert', () => {
    show({ status: on('waiting'), error: 'Nie można zapisać preferencji Discord.' });
    expect(mounted!.container.querySelector('[role="alert"]')?.textContent).toBe('Nie można zapisać preferencji Discord.');
  });
});
