import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { invokeCommand } from '../shared/invoke';
import { mount, type Mounted } from '../testing/render';
import { WorldBackupsPanel, type BackupSummary } from './WorldBackupsPanel';

type Invoke = typeof invokeCommand;

const alpha = { id: 'alpha', name: 'Alfa', version: '1.21.4', loader: 'Fabric' };
const beta = { id: 'beta', name: 'Beta', version: '1.20.1', loader: 'Vanilla' };
const gib = 1024 * 1024 * 1024;
const first: BackupSummary = { id: 'save-' + '1'.repeat(32), createdMs: 1_700_000_000_000, version: '1.21.4', loader: 'Fabric', files: 12, bytes: gib };
const second: BackupSummary = { id: 'save-' + '2'.repeat(32), createdMs: 1_690_000_000_000, version: '1.20.1', loader: 'Vanilla', files: 3, bytes: gib - 1 };

let mounted: Mounted | undefined;
let calls: { cmd: string; args?: Record<string, unknown> }[];
let answers: Record<string, () => Promise<unknown>>;
let recovered: unknown[];

const invoke = vi.fn((cmd: string, args?: Record<string, unknown>) => {
  calls.push({ cmd, args });
  const answer = answers[cmd];
  return answer ? answer() : Promise.reject('unexpected ' + cmd);
}) as unknown as Invoke;

const flush = () => act(async () => {});
const rows = () => [...mounted!.container.querySelectorAll('.world-backup-row')];
const text = () => mounted!.container.textContent ?? '';
const count = (cmd: string) => calls.filter((call) => call.cmd === cmd).length;

function button(label: string, within: ParentNode = mounted!.container): HTMLButtonElement {
  const found = [...within.querySelectorAll('button')].find((candidate) => candidate.textContent === label);
  if (!found) throw new Error(`no button ${label}`);
  return found;
}
async function click(label: string, within?: ParentNode) {
  act(() => button(label, within).click());
  await flush();
}
async function tick() {
  const box = mounted!.container.querySelector<HTMLInputElement>('input[type=checkbox]')!;
  act(() => box.click());
  await flush();
}
const ticked = () => mounted!.container.querySelector<HTMLInputElement>('input[type=checkbox]')!.checked;

async function show(instances = [alpha]) {
  mounted = mount(<WorldBackupsPanel instances={instances} onRecovered={(profile) => recovered.push(profile)} invoke={invoke} />);
  await flush();
}

beforeEach(() => {
  calls = [];
  recovered = [];
  answers = { nolt_world_backup_list: () => Promise.resolve({ backups: [first, second], incomplete: 0 }) };
});
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
});

describe('WorldBackupsPanel', () => {
  it('lists the backups with their sizes and the incomplete entries', async () => {
    answers.nolt_world_backup_list = () => Promise.resolve({ backups: [first, second], incomplete: 2 });
    await show();
    expect(calls[0]).toEqual({ cmd: 'nolt_world_backup_list', args: { id: 'alpha' } });
    expect(text()).toContain('2 kopii');
    expect(rows()).toHaveLength(2);
    expect(rows()[0].textContent).toContain('1.21.4 · Fabric · 12 plików · 1 GiB');
    expect(rows()[1].textContent).toMatch(/3 plików · 1[\s\S]*MiB/);
    expect(rows()[0].textContent).toContain(first.id);
    expect(rows()[0].textContent).toContain('▣');
    expect(rows()[0].textContent).toContain('Zapisana');
    expect(text()).toContain('Niekompletne lub nieobsługiwane wpisy: 2. Nie są pokazywane jako gotowe kopie. NOLT nie usuwa ich automatycznie.');
  });

  it('names the empty list and a single backup', async () => {
    answers.nolt_world_backup_list = () => Promise.resolve({ backups: [], incomplete: 0 });
    await show();
    expect(text()).toContain('Nie ma jeszcze ukończonych kopii tej instancji.');
    answers.nolt_world_backup_list = () => Promise.resolve({ backups: [first], incomplete: 0 });
    await click('Odśwież');
    expect(text()).toContain('1 kopia');
  });

  it('creates only with the tick, marks the new backup verified and clears the tick', async () => {
    await show();
    expect(button('Utwórz kopię').disabled).toBe(true);
    await tick();
    answers.nolt_world_backup_create = () => Promise.resolve(first);
    await click('Utwórz kopię');
    expect(calls.filter((c) => c.cmd === 'nolt_world_backup_create')[0].args).toEqual({ id: 'alpha' });
    expect(text()).toContain('Utworzono i zweryfikowano kopię 12 plików. Oryginalne światy pozostały bez zmian.');
    expect(rows()[0].textContent).toContain('✓');
    expect(rows()[0].textContent).toContain('Sprawdzono teraz');
    expect(ticked()).toBe(false);
    expect(count('nolt_world_backup_list')).toBe(2);

    await tick();
    answers.nolt_world_backup_create = () => Promise.resolve(null);
    await click('Utwórz kopię');
    expect(text()).toContain('Folder zapisów jest pusty. Nie utworzono kopii.');
    expect(ticked()).toBe(false);
  });

  it('runs one action at a time and shows what runs', async () => {
    await show();
    let finish: (value: unknown) => void = () => {};
    answers.nolt_world_backup_verify = () => new Promise((resolve) => (finish = resolve));
    await click('Zweryfikuj', rows()[0]);
    expect(text()).toContain('Sprawdzanie zawartości kopii…');
    expect(button('Odśwież').disabled).toBe(true);
    expect(mounted!.container.querySelector<HTMLInputElement>('input[type=checkbox]')!.disabled).toBe(true);
    act(() => (rows()[1].querySelector('button') as HTMLButtonElement).click());
    expect(count('nolt_world_backup_verify')).toBe(1);
    await act(async () => finish(first));
    expect(text()).toContain('Zawartość kopii jest zgodna z zapisanym manifestem SHA-256.');
    expect(rows()[0].textContent).toContain('✓');
  });

  it('marks a failed verification, keeps its recovery closed until a refresh, and explains the error', async () => {
    await show();
    answers.nolt_world_backup_verify = () => Promise.reject('Niezgodna suma SHA-256 pliku: Świat/level.dat');
    await click('Zweryfikuj', rows()[0]);
    expect(rows()[0].textContent).toContain('!');
    expect(rows()[0].textContent).toContain('Weryfikacja nieudana');
    expect(button('Odzyskaj do nowej instancji', rows()[0]).disabled).toBe(true);
    expect(text()).toContain('Nie udało się zakończyć operacji kopii zapasowej.');
    expect(text()).toContain('Nie używaj niezweryfikowanej kopii do przywracania świata.');
    const details = mounted!.container.querySelector('.world-backups-error details') as HTMLDetailsElement;
    act(() => {
      details.open = true;
      details.dispatchEvent(new Event('toggle'));
    });
    expect(details.textContent).toContain('Niezgodna suma SHA-256 pliku: Świat/level.dat');
    await click('Odśwież');
    expect(rows()[0].textContent).toContain('▣');
    expect(button('Odzyskaj do nowej instancji', rows()[0]).disabled).toBe(false);
  });

  it('recovers through the box only with the tick and hands the new profile on', async () => {
    await show();
    await click('Odzyskaj do nowej instancji', rows()[1]);
    const box = () => mounted!.container.querySelector('.world-backup-recovery');
    expect(box()?.textContent).toContain('Odzyskiwanie świata');
    expect(box()?.textContent).toContain('Potwierdź powyżej, że Minecraft jest zamknięty.');
    expect(button('Zweryfikuj i odzyskaj').disabled).toBe(true);
    await click('Anuluj');
    expect(box()).toBeNull();
    await click('Odzyskaj do nowej instancji', rows()[1]);
    await tick();
    const profile = { id: 'recovery-' + 'a'.repeat(32), name: 'Recovery aaaaaaaa', version: '1.20.1', loader: 'Vanilla', ram: 4 };
    answers.nolt_world_backup_recover = () => Promise.resolve(profile);
    await click('Zweryfikuj i odzyskaj');
    expect(calls.find((c) => c.cmd === 'nolt_world_backup_recover')?.args).toEqual({ id: 'alpha', backup: second.id });
    expect(recovered).toEqual([profile]);
    expect(box()).toBeNull();
    expect(ticked()).toBe(false);
    expect(rows()[1].textContent).toContain('✓');
    expect(text()).toContain('Utworzono nową instancję: Recovery aaaaaaaa. Oryginał i kopia pozostały bez zmian.');
  });

  it('opens the folder and shows a failure with the general advice', async () => {
    await show();
    answers.nolt_world_backup_open = () => Promise.reject('Nie znaleziono Eksploratora Windows.');
    await click('Otwórz katalog kopii');
    expect(calls.at(-1)).toEqual({ cmd: 'nolt_world_backup_open', args: { id: 'alpha' } });
    expect(text()).toContain('Sprawdź, czy gra jest zamknięta, katalog jest dostępny i na dysku jest wolne miejsce.');
  });

  it('asks for an instance, and offers a selector when given several', async () => {
    await show([]);
    expect(text()).toContain('Utwórz instancję, aby zarządzać kopiami jej światów.');
    expect(calls).toHaveLength(0);
    mounted!.unmount();
    await show([alpha, beta]);
    const select = mounted!.container.querySelector('select')!;
    expect(select.getAttribute('aria-label')).toBe('Instancja kopii zapasowej');
    expect(select.options[1].textContent).toBe('Beta · 1.20.1 (Vanilla)');
    act(() => {
      select.value = 'beta';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await flush();
    expect(calls.at(-1)).toEqual({ cmd: 'nolt_world_backup_list', args: { id: 'beta' } });
  });
});
