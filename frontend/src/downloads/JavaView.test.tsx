import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, settle, type Mounted } from '../testing/render';
import { JavaView, javaPercent, type JavaStatus } from './JavaView';
import { buttonNamed, installShell, job, queueModel, removeShell, textOf, type FakeShell } from './testSupport';

const javaStatus = (patch: Partial<JavaStatus> = {}): JavaStatus => ({
  state: 'idle',
  message: '',
  root: '/data/dev.nolt.client/runtime/java-21',
  version: '',
  installedPath: '',
  archiveSha256: '',
  bytesDone: 0,
  bytesTotal: 0,
  filesDone: 0,
  filesTotal: 0,
  testOutput: '',
  target: 'Linux x64',
  ...patch,
});

const saved = (major: string) =>
  javaStatus({
    state: 'saved',
    root: `/data/dev.nolt.client/runtime/java-${major}`,
    version: major === '8' ? '1.8.0_432-b06' : `${major}.0.5+11-LTS`,
    installedPath: `/data/dev.nolt.client/runtime/java-${major}/jdk-${major}/bin/java`,
    archiveSha256: 'ab'.repeat(32),
    filesTotal: 4,
  });

let view: Mounted | undefined;
let shell: FakeShell;
let statusOf: (major: string) => JavaStatus;

beforeEach(() => {
  statusOf = () => javaStatus();
  shell = installShell({
    nolt_java_status: ({ major }) => statusOf(major as string),
    nolt_queue_submit: () => 1,
    nolt_java_cancel: () => null,
  });
});

afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
  vi.useRealTimers();
});

async function show(queue = queueModel()) {
  view = mount(<JavaView queue={queue} />);
  await settle();
  return queue;
}

function chooseMajor(major: string) {
  const select = view!.container.querySelector<HTMLSelectElement>('.java-select select')!;
  act(() => {
    select.value = major;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

const summary = () => [...view!.container.querySelectorAll('.java-summary > div')].map(textOf);
const button = (name: string) => buttonNamed(view!.container, name);

describe('javaPercent', () => {
  it.each([
    [{ state: 'downloading', bytesDone: 999, bytesTotal: 1000 }, 99],
    [{ state: 'downloading', bytesDone: 5, bytesTotal: 0, filesDone: 1, filesTotal: 2 }, 0],
    [{ state: 'extracting', filesDone: 1, filesTotal: 3, bytesDone: 9, bytesTotal: 10 }, 33],
    [{ state: 'verifying', filesDone: 9, filesTotal: 4 }, 100],
    [{ state: 'ready' }, 100],
    [{ state: 'testing', filesDone: 4, filesTotal: 4 }, 0],
    [{ state: 'saved', filesTotal: 4 }, 0],
  ])('%j → %i', (patch, percent) => {
    expect(javaPercent(javaStatus(patch))).toBe(percent);
  });
});

describe('JavaView', () => {
  it('reads Java 21 at first, asking with the empty major', async () => {
    view = mount(<JavaView queue={queueModel()} />);
    expect(summary()).toEqual(['WYMAGANA JAVA21 (LTS)', 'WERSJA ŚRODOWISKABrak instalacji', 'STAN ŚRODOWISKAOdczytywanie…']);
    expect(textOf(view.container.querySelector('.install-location'))).toBe('KATALOG JAVA NOLTOdczytywanie…');
    expect(textOf(view.container.querySelector('.tag'))).toBe('OpenJDK');
    await settle();
    expect(shell.named('nolt_java_status')).toEqual([{ major: '' }]);
    expect(textOf(view.container.querySelector('h2'))).toBe('Eclipse Temurin 21');
    expect(textOf(view.container.querySelector('.tag'))).toBe('OpenJDK · Linux x64');
    expect(textOf(view.container.querySelector('.java-select'))).toBe('Wersja Java81721');
    expect(summary()).toEqual(['WYMAGANA JAVA21 (LTS)', 'WERSJA ŚRODOWISKABrak instalacji', 'STAN ŚRODOWISKANie zainstalowano']);
    expect(textOf(view.container.querySelector('.install-location'))).toBe('KATALOG JAVA NOLT/data/dev.nolt.client/runtime/java-21');
    expect(view.container.querySelector('.install-progress')).toBeNull();
    expect(button('Sprawdź Javę')!.disabled).toBe(true);
    expect(button('Zainstaluj / aktualizuj Javę 21')!.disabled).toBe(false);
  });

  it('shows a saved runtime with its version, java.exe, package digest and receipt file count', async () => {
    statusOf = (major) => saved(major === '' ? '21' : major);
    await show();
    expect(summary()).toEqual(['WYMAGANA JAVA21 (LTS)', 'WERSJA ŚRODOWISKA21.0.5+11-LTS', 'STAN ŚRODOWISKAZapisana instalacja']);
    const locations = [...view!.container.querySelectorAll('.install-location')].map(textOf);
    expect(locations).toEqual([
      'KATALOG JAVA NOLT/data/dev.nolt.client/runtime/java-21PLIK JAVA.EXE/data/dev.nolt.client/runtime/java-21/jdk-21/bin/java',
      `SUMA SHA-256 PACZKI — Z METADANYCH TEMURIN${'ab'.repeat(32)}`,
    ]);
    const block = view!.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('strong'))).toBe('Zapisana instalacja');
    expect(block.querySelector('[role="progressbar"]')).toBeNull();
    expect([...block.querySelectorAll('.java-metrics > div')].map(textOf)).toEqual(['PLIKI0 / 4']);
    expect(button('Sprawdź Javę')!.disabled).toBe(false);
  });

  it('a new major starts a fresh panel that reads that runtime and is not held by a Java 21 job', async () => {
    statusOf = (major) => (major === '' ? javaStatus({ state: 'downloading', bytesDone: 1, bytesTotal: 4 }) : javaStatus({ root: `/r/java-${major}` }));
    const queue = queueModel([job({ kind: 'java', version: '', state: 'running' })]);
    await show(queue);
    expect(button('Anuluj')).toBeDefined();
    chooseMajor('17');
    await settle();
    expect(shell.named('nolt_java_status').at(-1)).toEqual({ major: '17' });
    expect(textOf(view!.container.querySelector('h2'))).toBe('Eclipse Temurin 17');
    expect(summary()[2]).toBe('STAN ŚRODOWISKANie zainstalowano');
    expect(textOf(view!.container.querySelector('.install-location code'))).toBe('/r/java-17');
    expect(button('Anuluj')).toBeUndefined();
    expect(button('Zainstaluj / aktualizuj Javę 17')!.disabled).toBe(false);
  });

  it.each([
    ['downloading', { bytesDone: 524_288, bytesTotal: 2_097_152 }, '25%', ['PAKIET0,5 MiB / 2 MiB']],
    ['extracting', { bytesDone: 10, bytesTotal: 10, filesDone: 2, filesTotal: 8 }, '25%', ['PAKIET0 MiB / 0 MiB', 'PLIKI2 / 8']],
    ['verifying', { filesDone: 8, filesTotal: 8 }, '100%', ['PLIKI8 / 8']],
    ['testing', {}, null, []],
    ['preparing', {}, null, []],
  ])('while %s it shows the progress and only the cancel button', async (state, counts, percent, figures) => {
    statusOf = () => javaStatus({ state, message: 'Pobieranie paczki Java…', ...counts });
    await show();
    const block = view!.container.querySelector('.install-progress')!;
    const meter = block.querySelector('[role="progressbar"]');
    if (percent === null) expect(meter).toBeNull();
    else {
      expect(meter!.getAttribute('aria-label')).toBe('Postęp Java');
      expect(textOf(block.querySelector('span'))).toBe(percent);
    }
    expect([...block.querySelectorAll('.java-metrics > div')].map(textOf)).toEqual(figures);
    expect([...view!.container.querySelectorAll('.queue-heading-actions button')].map(textOf)).toEqual(['Anuluj']);
  });

  it.each([
    ['ready', 'metadata-success', 'Java gotowa'],
    ['error', 'warning', 'Błąd operacji'],
    ['cancelled', 'muted', 'Anulowano'],
    ['half-done', 'muted', 'half-done'],
  ])('a %s status shows its message as %s and its label', async (state, style, label) => {
    statusOf = () => javaStatus({ state, message: 'Najpierw zamknij Minecraft.', testOutput: 'openjdk version "21.0.5" 2024-10-15 LTS' });
    await show();
    const block = view!.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('strong'))).toBe(label);
    expect(textOf(block.querySelector(`p.${style}`))).toBe('Najpierw zamknij Minecraft.');
    expect(textOf(block.querySelector('small'))).toBe('WYNIK TESTU JAVA -VERSION');
    expect(block.querySelector('pre.java-output')!.textContent).toBe('openjdk version "21.0.5" 2024-10-15 LTS');
    expect(summary()[2]).toBe(`STAN ŚRODOWISKA${label}`);
  });

  it('installs and checks through the queue with the major as queue version, then reads queue and status', async () => {
    statusOf = (major) => saved(major);
    const queue = await show();
    chooseMajor('8');
    await settle();
    const polls = shell.named('nolt_java_status').length;
    act(() => button('Zainstaluj / aktualizuj Javę 8')!.click());
    expect(button('Rozpoczynanie…')!.disabled).toBe(true);
    expect(button('Sprawdź Javę')!.disabled).toBe(true);
    await settle();
    act(() => button('Sprawdź Javę')!.click());
    await settle();
    expect(shell.named('nolt_queue_submit')).toEqual([
      { kind: 'java', version: '8' },
      { kind: 'java-check', version: '8' },
    ]);
    expect(queue.refresh).toHaveBeenCalledTimes(2);
    expect(shell.named('nolt_java_status').length).toBe(polls + 2);
  });

  it.each([
    ['a java job', job({ kind: 'java', version: '17', state: 'queued' })],
    ['a java-check job', job({ kind: 'java-check', version: '17', state: 'cancelling' })],
  ])('waits while %s of the same major is active', async (_, active) => {
    statusOf = () => saved('17');
    await show(queueModel([active]));
    chooseMajor('17');
    await settle();
    expect(button('Już w kolejce')!.disabled).toBe(true);
    expect(button('Sprawdź Javę')!.disabled).toBe(true);
  });

  it.each([
    ['a game-fabric job', queueModel([job({ kind: 'game-fabric', version: '', state: 'queued' })]), false],
    ['a Java job of another major', queueModel([job({ kind: 'java', version: '8', state: 'running' })]), false],
    ['a queue that has not loaded', queueModel([], { loaded: false }), true],
  ])('with %s the buttons are disabled: %s', async (_, queue, disabled) => {
    statusOf = () => saved('21');
    await show(queue);
    expect(button('Zainstaluj / aktualizuj Javę 21')!.disabled).toBe(disabled);
    expect(button('Sprawdź Javę')!.disabled).toBe(disabled);
  });

  it.each([
    ['answered', () => null, ''],
    [
      'refused',
      () => {
        throw 'Nieprawidłowa wersja Java.';
      },
      'Nieprawidłowa wersja Java.',
    ],
  ])('cancels a running operation, %s, then reads queue and status', async (_, answer, shown) => {
    // Only the status read after the action may count: the regular poll stays still.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    shell.on('nolt_java_cancel', answer);
    statusOf = () => javaStatus({ state: 'extracting', filesDone: 1, filesTotal: 2 });
    const queue = await show();
    const polls = shell.named('nolt_java_status').length;
    act(() => button('Anuluj')!.click());
    await settle();
    expect(shell.named('nolt_java_cancel')).toEqual([{}]);
    // A refused cancel still refreshes: the operation may have ended meanwhile.
    expect(queue.refresh).toHaveBeenCalledTimes(1);
    expect(shell.named('nolt_java_status').length).toBe(polls + 1);
    expect(view!.container.querySelector('[role="alert"]')?.textContent ?? '').toBe(shown);
  });

  it('shows a refused submit as its translated text and enables the buttons again', async () => {
    shell.on('nolt_queue_submit', () => {
      throw 'Nieprawidłowa wersja Java.';
    });
    await show();
    act(() => button('Zainstaluj / aktualizuj Javę 21')!.click());
    await settle();
    expect(textOf(view!.container.querySelector('[role="alert"]'))).toBe('Nieprawidłowa wersja Java.');
    expect(button('Zainstaluj / aktualizuj Javę 21')!.disabled).toBe(false);
  });

  it('keeps the last status when a poll fails, and polls every 1.8 s', async () => {
    vi.useFakeTimers();
    statusOf = () => saved('21');
    view = mount(<JavaView queue={queueModel()} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    statusOf = () => {
      throw 'Nieprawidłowy katalog lub dowiązanie. Wybierz zwykły katalog danych NOLT.';
    };
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1799);
    });
    expect(shell.named('nolt_java_status')).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(shell.named('nolt_java_status')).toHaveLength(2);
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe(
      'Nie można odczytać instalatora Java: Nieprawidłowy katalog lub dowiązanie. Wybierz zwykły katalog danych NOLT.',
    );
    expect(summary()[1]).toBe('WERSJA ŚRODOWISKA21.0.5+11-LTS');
  });

  it('ends with the note on how runtimes are installed', async () => {
    await show();
    const notes = [...view!.container.querySelectorAll('.installer-panel > p.muted')].map(textOf);
    expect(notes.at(-1)).toMatch(/^Przy pierwszej instalacji pobierany jest pakiet Java/);
  });
});
