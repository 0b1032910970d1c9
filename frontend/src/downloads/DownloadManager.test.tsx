import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dispatch, mount, settle, type Mounted } from '../testing/render';
import { DownloadManager } from './DownloadManager';
import { buttonNamed, installShell, job, queueModel, removeShell, textOf } from './testSupport';

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
});

function rows() {
  return [...view!.container.querySelectorAll('.queue-job')];
}

function click(button: HTMLElement | undefined) {
  expect(button).toBeDefined();
  act(() => button!.click());
}

describe('DownloadManager', () => {
  it('reads the queue before the first answer and says so when the queue is empty', () => {
    view = mount(<DownloadManager model={queueModel([], { loaded: false })} />);
    expect(textOf(view.container.querySelector('.queue-empty'))).toBe('Odczytywanie kolejki…');
    view.rerender(<DownloadManager model={queueModel([])} />);
    expect(textOf(view.container.querySelector('.queue-empty'))).toBe('Brak zadań. Wybierz wersję lub zainstaluj Javę, aby dodać zadanie.');
    expect(textOf(view.container.querySelector('h2'))).toBe('Menedżer pobierania');
    expect(textOf(view.container.querySelector('.queue-heading small'))).toBe('Jedno zadanie naraz · maks. 32 wpisy');
  });

  it('shows the counters with the total speed of the running jobs', () => {
    const jobs = [
      job({ id: 1, state: 'running', metrics: { rate: 1_048_576 } }),
      job({ id: 2, state: 'queued' }),
      job({ id: 3, state: 'queued' }),
      job({ id: 4, state: 'done' }),
      job({ id: 5, state: 'error' }),
      job({ id: 6, state: 'cancelled' }),
    ];
    view = mount(<DownloadManager model={queueModel(jobs)} />);
    const stats = [...view.container.querySelectorAll('.queue-stat-row > div')].map(textOf);
    expect(stats).toEqual(['1Aktywne', '2W kolejce', '1Zakończone', '2Błędy / anulowane', '1 MiB/sŁączna prędkość']);
  });

  it('filters by state and kind, counts the results and marks the chosen filter', () => {
    const jobs = [
      job({ id: 1, kind: 'vanilla', state: 'done' }),
      job({ id: 2, kind: 'java', version: '', state: 'error' }),
      job({ id: 3, kind: 'java-check', version: '17', state: 'queued' }),
    ];
    view = mount(<DownloadManager model={queueModel(jobs)} />);
    const result = () => textOf(view!.container.querySelector('.library-result'));
    expect(result()).toBe('Wyniki: 3 / 3');
    const group = view.container.querySelector('[role="group"]')!;
    expect(group.getAttribute('aria-label')).toBe('Filtr zadań');
    click(buttonNamed(group, 'Błędy / anulowane'));
    expect(buttonNamed(group, 'Błędy / anulowane')!.getAttribute('aria-pressed')).toBe('true');
    expect(buttonNamed(group, 'Wszystkie')!.getAttribute('aria-pressed')).toBe('false');
    expect(rows().map((row) => textOf(row.querySelector('.queue-name strong')))).toEqual(['Java 21']);
    const select = view.container.querySelector<HTMLSelectElement>('.queue-kind-filter select')!;
    expect([...select.options].map((option) => option.textContent)).toEqual(['Wszystkie', 'Gra i modloadery', 'Java']);
    act(() => {
      select.value = 'game';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(rows()).toHaveLength(0);
    expect(textOf(view.container.querySelector('.queue-empty'))).toBe('Brak zadań w tej kategorii.');
    expect(result()).toBe('Wyniki: 0 / 3');
  });

  it('lists running jobs first, then queued ones, then the rest', () => {
    const jobs = [
      job({ id: 1, version: '1.20.1', state: 'done' }),
      job({ id: 2, version: '1.20.2', state: 'queued' }),
      job({ id: 3, version: '1.20.3', state: 'running' }),
    ];
    view = mount(<DownloadManager model={queueModel(jobs)} />);
    expect(rows().map((row) => textOf(row.querySelector('.queue-name strong')))).toEqual([
      'Minecraft Vanilla 1.20.3',
      'Minecraft Vanilla 1.20.2',
      'Minecraft Vanilla 1.20.1',
    ]);
  });

  it('shows a live row with its phase, byte line, figures and meter', () => {
    const running = job({
      kind: 'game-fabric',
      version: '1.21.1',
      state: 'running',
      phase: 'fabric',
      phaseNumber: 2,
      phaseCount: 2,
      metrics: { stage: 'running', filesDone: 3, filesTotal: 12, bytesDone: 1_572_864, bytesTotal: 3_145_728, downloaded: 2_097_152, rate: 524_288, etaSeconds: 59.2 },
    });
    view = mount(<DownloadManager model={queueModel([running])} />);
    const row = rows()[0];
    expect(textOf(row.querySelector('.queue-symbol'))).toBe('MC');
    expect(textOf(row.querySelector('.queue-name small'))).toBe('2/2 · Fabric Loader · Pobieranie i weryfikacja');
    expect(textOf(row.querySelector('.queue-state'))).toBe('W toku');
    const meter = row.querySelector('[role="progressbar"]')!;
    expect(meter.getAttribute('aria-label')).toBe('Minecraft + Fabric 1.21.1');
    expect(meter.getAttribute('aria-valuenow')).toBe('50');
    expect(meter.querySelector('i')!.getAttribute('style')).toContain('width: 50%');
    expect(textOf(row.querySelector('.queue-meter-row span'))).toBe('50%');
    expect(textOf(row.querySelector('p.muted'))).toBe('Postęp bieżącej fazy · 1,5 MiB / 3 MiB');
    const figures = [...row.querySelectorAll('.queue-metrics > div')].map(textOf);
    expect(figures).toEqual(['Pliki3 / 12', 'Transfer tej fazy2 MiB', 'Prędkość512 KiB/s', 'Szacowany czas fazy60 s']);
    expect(buttonNamed(row, 'Anuluj')).toBeDefined();
  });

  it('shows a Java job extracting without a file count as an indeterminate meter without byte figures', () => {
    const extracting = job({
      kind: 'java',
      version: '',
      state: 'running',
      phase: 'java',
      metrics: { stage: 'extracting', bytesDone: 10, bytesTotal: 100, filesTotal: 0 },
    });
    view = mount(<DownloadManager model={queueModel([extracting])} />);
    const row = rows()[0];
    expect(textOf(row.querySelector('.queue-symbol'))).toBe('J');
    expect(textOf(row.querySelector('.queue-name strong'))).toBe('Java 21');
    expect(textOf(row.querySelector('.queue-name small'))).toBe('Java · Rozpakowywanie');
    const meter = row.querySelector('[role="progressbar"]')!;
    expect(meter.classList.contains('queue-indeterminate')).toBe(true);
    expect(meter.hasAttribute('aria-valuenow')).toBe(false);
    expect(meter.querySelector('i')!.getAttribute('style')).toContain('width: 25%');
    expect(textOf(row.querySelector('.queue-meter-row span'))).toBe('—');
    expect(textOf(row.querySelector('p.muted'))).toBe('Postęp bieżącej fazy');
    expect(textOf(row.querySelector('.queue-metrics > div'))).toBe('Pliki—');
  });

  it.each([
    ['queued', 'Oczekuje', ['Anuluj'], false],
    ['cancelling', 'Fabric Loader · Pobieranie i weryfikacja', [], true],
    ['done', 'Zakończono', [], true],
    ['error', 'Błąd', ['Ponów / wznów'], false],
    ['cancelled', 'Anulowano', ['Ponów / wznów'], false],
  ])('a %s row reads %s, offers %j and shows a meter: %s', (state, label, buttons, meter) => {
    view = mount(<DownloadManager model={queueModel([job({ kind: 'fabric', phase: 'fabric', state, metrics: { message: 'Serwer Mojang zwrócił HTTP 503.' } })])} />);
    const row = rows()[0];
    expect(textOf(row.querySelector('.queue-symbol'))).toBe('F');
    expect(textOf(row.querySelector('.queue-name small'))).toBe(label);
    expect([...row.querySelectorAll('button')].map(textOf)).toEqual(buttons);
    expect(row.querySelector('[role="progressbar"]') !== null).toBe(meter);
    expect(row.classList.contains(`queue-${state}`)).toBe(true);
  });

  it('shows the error of a failed job and the note of a cancelled one', () => {
    const jobs = [
      job({ id: 1, state: 'error', metrics: { message: 'Kolejka jest pełna. Wyczyść zakończone zadania.' } }),
      job({ id: 2, state: 'cancelled' }),
    ];
    view = mount(<DownloadManager model={queueModel(jobs)} />);
    expect(textOf(rows()[0].querySelector('.queue-message.warning'))).toBe('Kolejka jest pełna. Wyczyść zakończone zadania.');
    expect(textOf(rows()[1].querySelector('.queue-message.muted'))).toBe('Poprawne pliki pozostają na dysku.');
  });

  it('cancels, retries and clears through the queue commands, one action at a time, then refreshes', async () => {
    let release!: () => void;
    const shell = installShell({
      nolt_queue_cancel: () => new Promise<null>((resolve) => (release = () => resolve(null))),
      nolt_queue_retry: ({ id }) => id,
      nolt_queue_clear: () => null,
    });
    const model = queueModel([job({ id: 7, state: 'running' }), job({ id: 9, state: 'error' })]);
    view = mount(<DownloadManager model={model} />);
    click(buttonNamed(rows()[0], 'Anuluj'));
    expect(buttonNamed(rows()[1], 'Ponów / wznów')!.disabled).toBe(true);
    expect(buttonNamed(view.container, 'Odśwież')!.disabled).toBe(true);
    expect(buttonNamed(view.container, 'Wyczyść zakończone')!.disabled).toBe(true);
    expect(model.refresh).not.toHaveBeenCalled();
    release();
    await settle();
    expect(model.refresh).toHaveBeenCalledTimes(1);
    click(buttonNamed(rows()[1], 'Ponów / wznów'));
    await settle();
    click(buttonNamed(view.container, 'Wyczyść zakończone'));
    await settle();
    expect(shell.calls.map(({ cmd, args }) => [cmd, args])).toEqual([
      ['nolt_queue_cancel', { id: 7 }],
      ['nolt_queue_retry', { id: 9 }],
      ['nolt_queue_clear', {}],
    ]);
    expect(model.refresh).toHaveBeenCalledTimes(3);
    expect(buttonNamed(view.container, 'Odśwież')!.disabled).toBe(false);
  });

  it('shows a failed action in its alert and clears it at the next action', async () => {
    installShell({
      nolt_queue_retry: () => {
        throw 'Można ponowić tylko przerwane zadanie.';
      },
      nolt_queue_clear: () => null,
    });
    const model = queueModel([job({ id: 3, state: 'cancelled' })]);
    view = mount(<DownloadManager model={model} />);
    click(buttonNamed(rows()[0], 'Ponów / wznów'));
    await settle();
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('Można ponowić tylko przerwane zadanie.');
    expect(model.refresh).not.toHaveBeenCalled();
    click(buttonNamed(view.container, 'Wyczyść zakończone'));
    await settle();
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
  });

  it('shows the model error while there is no action error, keeping the last rows', () => {
    const model = queueModel([job({ state: 'running' })], { error: 'Nie można odczytać kolejki: Nie można odczytać kolejki.' });
    view = mount(<DownloadManager model={model} />);
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('Nie można odczytać kolejki: Nie można odczytać kolejki.');
    expect(rows()).toHaveLength(1);
  });

  it('offers clearing only when a job is finished, and refresh reads the queue', () => {
    const model = queueModel([job({ state: 'queued' })]);
    view = mount(<DownloadManager model={model} />);
    expect(buttonNamed(view.container, 'Wyczyść zakończone')!.disabled).toBe(true);
    click(buttonNamed(view.container, 'Odśwież'));
    expect(model.refresh).toHaveBeenCalledTimes(1);
    view.rerender(<DownloadManager model={{ ...model, jobs: [job({ state: 'cancelled' })] }} />);
    expect(buttonNamed(view.container, 'Wyczyść zakończone')!.disabled).toBe(false);
  });

  it('ignores a second click that arrives before the first action ends', async () => {
    const cancel = vi.fn(() => new Promise(() => undefined));
    installShell({ nolt_queue_cancel: cancel });
    view = mount(<DownloadManager model={queueModel([job({ id: 1, state: 'queued' })])} />);
    const button = buttonNamed(rows()[0], 'Anuluj')!;
    act(() => {
      button.click();
      dispatch(button, new MouseEvent('click', { bubbles: true }));
    });
    await settle();
    expect(cancel).toHaveBeenCalledTimes(1);
  });
});
