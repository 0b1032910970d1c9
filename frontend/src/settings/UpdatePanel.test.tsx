import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type Mounted } from '../testing/render';
import type { invokeCommand } from '../shared/invoke';
import { autoCheckKey, useUpdateModel } from '../shell/models/updateModel';
import type { StagedUpdateRecord, UpdateCheck } from '../shell/records';
import { UpdatePanel } from './UpdatePanel';

type Invoke = typeof invokeCommand;
type Answer = unknown | Error | (() => unknown);

const hour = 3600;
let mounted: Mounted | undefined;
let answers: Record<string, Answer>;
let calls: { cmd: string; args?: Record<string, unknown> }[];

const staged: StagedUpdateRecord = {
  version: '1.0.1',
  bytes: 3 * 1024 * 1024 + 200 * 1024,
  sha256: 'a'.repeat(64),
  folder: '/data/verified-releases/NOLT-1.0.1-0123456789abcdef01234567',
  archive: 'NOLT-Client-1.0.1-x64-setup.exe',
};

function offered(expiresIn: number, version = '1.0.1'): UpdateCheck {
  return { state: 'available', current: '1.0.0', version, bytes: staged.bytes as number, sha256: 'a'.repeat(64), expiresAt: Date.now() / 1000 + expiresIn };
}

const invoke = vi.fn((cmd: string, args?: Record<string, unknown>) => {
  calls.push({ cmd, args });
  if (!(cmd in answers)) return Promise.reject('unexpected');
  const raw = answers[cmd];
  const answer = typeof raw === 'function' ? (raw as () => unknown)() : raw;
  return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer);
}) as unknown as Invoke;

function Page({ gameBusy }: { gameBusy: boolean }) {
  const update = useUpdateModel(invoke);
  return <UpdatePanel update={update} gameBusy={gameBusy} invoke={invoke} />;
}

function show(gameBusy = false) {
  mounted = mount(<Page gameBusy={gameBusy} />);
}

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const $ = (selector: string) => mounted!.container.querySelector(selector);
const text = (selector: string) => $(selector)?.textContent ?? null;
const count = (cmd: string) => calls.filter((call) => call.cmd === cmd).length;
function button(label: string): HTMLButtonElement {
  const found = [...mounted!.container.querySelectorAll('button')].find((candidate) => candidate.textContent === label);
  if (!found) throw new Error(`no button ${label}`);
  return found;
}
async function click(label: string) {
  act(() => button(label).click());
  await flush();
  await flush();
}
async function openManualOptions() {
  const fold = $('details.ux-fold') as HTMLDetailsElement;
  act(() => {
    fold.open = true;
    fold.dispatchEvent(new Event('toggle'));
  });
  await flush();
}

beforeEach(() => {
  vi.useFakeTimers();
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
  window.localStorage.removeItem(autoCheckKey);
  calls = [];
  answers = {
    nolt_update_configuration: { state: 'configured', current: '1.0.0' },
    nolt_update_check: offered(24 * hour),
    nolt_update_stage: staged,
    nolt_update_verify_staged: staged,
    nolt_update_install: null,
    nolt_update_self_test: { passed: 6, total: 6 },
  };
});

afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
});

describe('update panel', () => {
  it('offers the checked release and installs it only on a click, staging it first', async () => {
    show();
    await flush();
    await flush();
    expect(count('nolt_update_check')).toBe(1);
    expect(text('.update-hero strong')).toBe('Dostępna aktualizacja');
    expect(text('.update-hero p')).toBe('NOLT 1.0.1');
    expect(text('.release-details')).toContain('Skonfigurowano');
    expect(text('.release-details')).toContain('3,2 MiB');
    expect(text('.release-details')).toContain('Ed25519 ✓');
    expect(count('nolt_update_install')).toBe(0);

    let finishStage: (value: unknown) => void = () => undefined;
    answers.nolt_update_stage = () => new Promise((resolve) => (finishStage = resolve));
    await click('Zaktualizuj i uruchom ponownie');
    expect(button('Pobieranie i weryfikacja…').disabled).toBe(true);
    act(() => finishStage(staged));
    await flush();
    await flush();
    expect(calls.filter((call) => call.cmd.startsWith('nolt_update_') && call.cmd !== 'nolt_update_configuration').map((c) => [c.cmd, c.args])).toEqual([
      ['nolt_update_check', undefined],
      ['nolt_update_stage', { version: '1.0.1', sha256: 'a'.repeat(64) }],
      ['nolt_update_install', { version: '1.0.1', sha256: 'a'.repeat(64) }],
    ]);
    expect(text('.update-hero strong')).toBe('Paczka zweryfikowana');
  });

  it('keeps release and package when the install fails, and drops the release when staging fails', async () => {
    answers.nolt_update_install = new Error('Aktualizacja jest dostępna w zainstalowanym NOLT.');
    show();
    await flush();
    await flush();
    await click('Zaktualizuj i uruchom ponownie');
    expect(text('[role="alert"]')).toBe('Aktualizacja jest dostępna w zainstalowanym NOLT.');
    expect(text('.update-hero strong')).toBe('Paczka zweryfikowana');

    mounted!.unmount();
    answers.nolt_update_stage = new Error('Manifest zmienił się. Sprawdź aktualizacje ponownie.');
    show();
    await flush();
    await flush();
    await click('Zaktualizuj i uruchom ponownie');
    expect(text('[role="alert"]')).toBe('Manifest zmienił się. Sprawdź aktualizacje ponownie.');
    expect(text('.update-hero p')).toBe('Sprawdź podpisane wydania NOLT.');
    expect(mounted!.container.textContent).not.toContain('Zaktualizuj i uruchom ponownie');
  });

  it('verifies the staged package again, and falls back to the idle texts when that fails', async () => {
    show();
    await flush();
    await flush();
    await openManualOptions();
    await click('Pobierz zweryfikowany instalator');
    expect(count('nolt_update_install')).toBe(0);
    await openManualOptions();
    expect(text('.update-staged')).toContain(staged.folder!);
    expect(text('.update-staged')).toContain(staged.archive!);
    await click('Sprawdź paczkę ponownie');
    expect(text('.update-staged .metadata-success')).toBe('Podpis i suma paczki ponownie zweryfikowane.');

    answers.nolt_update_verify_staged = new Error('Suma SHA-256 lub rozmiar paczki jest niezgodny.');
    await click('Sprawdź paczkę ponownie');
    expect(text('[role="alert"]')).toBe('Suma SHA-256 lub rozmiar paczki jest niezgodny.');
    expect(text('.update-hero strong')).toBe('Aktualizacje NOLT');
    expect(text('.update-hero p')).toBe('Sprawdź podpisane wydania NOLT.');
    expect($('.ux-fold')).toBeNull();
  });

  it('runs no automatic check while a package is staged', async () => {
    show();
    await flush();
    await flush();
    await openManualOptions();
    await click('Pobierz zweryfikowany instalator');
    await wait(7 * hour * 1000);
    expect(count('nolt_update_check')).toBe(1);
  });

  it('turns an offer whose manifest expires while the page is open into a notice within a minute', async () => {
    answers.nolt_update_check = offered(90);
    show();
    await flush();
    await flush();
    expect(button('Zaktualizuj i uruchom ponownie').disabled).toBe(false);
    await wait(120000);
    expect(button('Zaktualizuj i uruchom ponownie').disabled).toBe(true);
    expect(mounted!.container.textContent).toContain('Manifest wygasł. Sprawdź aktualizacje ponownie.');
  });

  it('holds the update while the game runs', async () => {
    show(true);
    await flush();
    await flush();
    expect(mounted!.container.textContent).toContain('Najpierw zamknij Minecraft.');
    expect(button('Zaktualizuj i uruchom ponownie').disabled).toBe(true);
  });

  it.each([
    [{ state: 'current', current: '1.0.0', version: '1.0.0', bytes: 1, sha256: 'b'.repeat(64), expiresAt: null }, 'configured', '✓', 'Masz aktualną wersję', 'Zweryfikowano podpis wydania. Nie ma nowszej wersji.', 'Skonfigurowano'],
    [null, 'disabled', '↻', 'Aktualizacje NOLT', 'Kanał aktualizacji nie jest jeszcze aktywny. Pobierz instalator ze strony projektu.', 'Nie skonfigurowano'],
    [null, 'invalid', '↻', 'Aktualizacje NOLT', 'Kanał aktualizacji nie jest jeszcze aktywny. Pobierz instalator ze strony projektu.', 'Nieprawidłowa konfiguracja'],
  ])('shows the channel state (%#)', async (check, state, mark, title, body, channel) => {
    answers.nolt_update_configuration = { state, current: '1.0.0' };
    answers.nolt_update_check = check;
    show();
    await flush();
    await flush();
    expect(text('.update-hero-mark')).toBe(mark);
    expect(text('.update-hero strong')).toBe(title);
    expect(text('.update-hero p')).toBe(body);
    expect(text('.release-details')).toContain(channel);
    expect(button('Sprawdź aktualizacje').disabled).toBe(state !== 'configured');
  });

  it('switches the automatic check and remembers the choice', async () => {
    show();
    await flush();
    const box = $('input[type="checkbox"]') as HTMLInputElement;
    expect(box.checked).toBe(true);
    act(() => box.click());
    expect(window.localStorage.getItem(autoCheckKey)).toBe('off');
    act(() => box.click());
    expect(window.localStorage.getItem(autoCheckKey)).toBe('on');
  });

  it('runs the signature self-test one run at a time and shows its score', async () => {
    let finish: (value: unknown) => void = () => undefined;
    answers.nolt_update_self_test = () => new Promise((resolve) => (finish = resolve));
    show();
    await flush();
    await click('Uruchom test podpisu');
    expect(button('Sprawdzanie…').disabled).toBe(true);
    act(() => finish({ passed: 6, total: 6 }));
    await flush();
    expect(text('.update-self-test [role="status"]')).toBe('Wynik testu podpisu: 6/6');
    expect($('.update-self-test .metadata-success')).not.toBeNull();

    answers.nolt_update_self_test = { passed: 5, total: 6 };
    await click('Uruchom test podpisu');
    expect(text('.update-self-test [role="status"]')).toBe('Wynik testu podpisu: 5/6');
    expect($('.update-self-test .notice-caution')).not.toBeNull();

    answers.nolt_update_self_test = new Error('Nie można wykonać testu podpisu.');
    await click('Uruchom test podpisu');
    expect(text('.update-self-test [role="alert"]')).toBe('Nie można wykonać testu podpisu.');
    expect(count('nolt_update_self_test')).toBe(3);
  });
});
