// The download views with English chosen: the language is read once when the page's
// modules load, so it is set before this file's imports run.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => window.localStorage.setItem('nolt.locale.v1', 'en'));

import { mount, settle, type Mounted } from '../testing/render';
import { createDetailsFetcher, fetchCapped } from './catalog';
import { DownloadManager } from './DownloadManager';
import { FabricInstallerPanel } from './FabricInstallerPanel';
import { JavaView } from './JavaView';
import { LoaderReadinessRow, loaderRowText } from './LoaderReadinessRow';
import { installShell, job, queueModel, removeShell, textOf } from './testSupport';
import { VanillaInstallerView } from './VanillaInstallerView';
import { uiLanguage } from '../shared/translate';

let view: Mounted | undefined;
afterEach(() => {
  view?.unmount();
  view = undefined;
  removeShell();
});

describe('download views in English', () => {
  it('runs in English', () => {
    expect(uiLanguage).toBe('en');
  });

  it('the manager words its rows, figures and core errors in English with US number forms', () => {
    const jobs = [
      job({
        id: 1,
        kind: 'java-check',
        version: '17',
        state: 'running',
        phase: 'java-check',
        metrics: { stage: 'running', bytesDone: 1_572_864, bytesTotal: 3_145_728, rate: 1_048_575, etaSeconds: 3600 },
      }),
      job({ id: 2, state: 'error', metrics: { message: 'Kolejka jest pełna. Wyczyść zakończone zadania.' } }),
      job({ id: 3, state: 'queued' }),
    ];
    view = mount(<DownloadManager model={queueModel(jobs, { error: 'Could not load queue: Could not load the queue.' })} />);
    expect(textOf(view.container.querySelector('h2'))).toBe('Download manager');
    const rows = [...view.container.querySelectorAll('.queue-job')];
    expect(textOf(rows[0].querySelector('.queue-name'))).toBe('Java check 17Java check · Download and verification');
    expect(textOf(rows[0].querySelector('p.muted'))).toBe('Progress of the current phase · 1.5 MiB / 3 MiB');
    expect(textOf(rows[0].querySelectorAll('.queue-metrics dd')[2])).toBe('1,024 KiB/s');
    expect(textOf(rows[0].querySelectorAll('.queue-metrics dd')[3])).toBe('1 h 0 min');
    expect(textOf(rows[1].querySelector('.queue-state'))).toBe('Waiting');
    expect(textOf(rows[2].querySelector('.queue-message'))).toBe('The queue is full. Clear finished tasks.');
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('Could not load queue: Could not load the queue.');
  });

  it('the game installer shows a failed poll and a refused add in English', async () => {
    const shell = installShell({
      nolt_install_status: () => {
        throw 'Nie można odczytać kolejki.';
      },
      nolt_queue_submit: () => {
        throw 'Kolejka jest pełna. Wyczyść zakończone zadania.';
      },
    });
    view = mount(<VanillaInstallerView catalog={null} version="1.21.4" setVersion={vi.fn()} queue={queueModel()} />);
    await settle();
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('No connection to the NOLT installer: Could not load the queue.');
    const add = [...view.container.querySelectorAll('button')].find((button) => textOf(button) === 'Add to queue')!;
    act(() => add.click());
    await settle();
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('The queue is full. Clear finished tasks.');
    expect(shell.named('nolt_queue_submit')).toEqual([{ kind: 'vanilla', version: '1.21.4' }]);
  });

  it('the Java view shows progress and a failed poll in English', async () => {
    let fail = false;
    installShell({
      nolt_java_status: () => {
        if (fail) throw 'Nieprawidłowa wersja Java.';
        return {
          state: 'downloading',
          message: 'Kolejka jest pełna. Wyczyść zakończone zadania.',
          root: '/r/java-21',
          version: '',
          installedPath: '',
          archiveSha256: '',
          bytesDone: 2_621_440,
          bytesTotal: 10_485_760,
          filesDone: 0,
          filesTotal: 0,
          testOutput: '',
        };
      },
    });
    view = mount(<JavaView queue={queueModel()} />);
    await settle();
    const block = view.container.querySelector('.install-progress')!;
    expect(textOf(block.querySelector('strong'))).toBe('Downloading package');
    expect(textOf(block.querySelector('span'))).toBe('25%');
    expect(block.querySelector('[role="progressbar"]')!.getAttribute('aria-label')).toBe('Java progress');
    expect(textOf(block.querySelector('.java-metrics'))).toBe('PACKAGE2.5 MiB / 10 MiB');
    expect(textOf(block.querySelector('p'))).toBe('The queue is full. Clear finished tasks.');
    fail = true;
    view.unmount();
    view = mount(<JavaView queue={queueModel()} />);
    await settle();
    expect(textOf(view.container.querySelector('[role="alert"]'))).toBe('Could not read the Java installer: Invalid Java version.');
  });

  it('the Fabric panel and the loader row read in English', async () => {
    installShell({
      nolt_fabric_status: () => ({ state: 'running', game: '1.21.1', loader: '', message: '', filesTotal: 0, filesDone: 0, downloaded: 0 }),
      nolt_fabric_inspect: () => null,
    });
    view = mount(<FabricInstallerPanel game="1.19.4" queue={queueModel()} />);
    await settle();
    const texts = [...view.container.querySelectorAll('p')].map(textOf);
    expect(texts).toContain('Fabric installation is available for versions 1.20.x / 1.21.x.');
    expect(texts).toContain('Installing Fabric for 1.21.1. You can add another task.');
    view.unmount();
    view = mount(
      <LoaderReadinessRow version="1.21.4" loader="Fabric" check={{ inspection: null, error: '' }} openManualInstall={vi.fn()} onError={vi.fn()} />,
    );
    expect(textOf(view.container.querySelector('small'))).toBe('Fabric — To be checked');
    expect(loaderRowText('Fabric', { inspection: { loader: '0.16.10', expected: 1, verified: 1, ready: true, message: 'Profil i biblioteki Fabric zweryfikowane.' }, error: '' }, '0.16.9')).toBe(
      'Pack requires Fabric 0.16.9 · Available: 0.16.10',
    );
    expect(loaderRowText('Fabric', { inspection: { loader: '0.16.10', expected: 1, verified: 1, ready: true, message: 'Profil i biblioteki Fabric zweryfikowane.' }, error: '' })).toBe(
      'Fabric 0.16.10 · Fabric profile and libraries verified.',
    );
  });

  it('the catalog words its own failures in English where the dictionary holds them', async () => {
    const fetcher = vi.fn<typeof fetch>(async () => new Response('', { status: 404 }));
    await expect(fetchCapped('https://piston-meta.mojang.com/mc/game/version_manifest_v2.json', fetcher)).rejects.toThrow('Server returned HTTP 404.');
    const details = createDetailsFetcher({ fetcher });
    await expect(details({ id: 'x', type: 'release', url: 'https://example.test/x.json', sha1: 'a'.repeat(40), releaseTime: '' })).rejects.toThrow(
      'Odrzucono nieprawidłowy adres metadanych.',
    );
  });
});
