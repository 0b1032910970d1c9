import { describe, expect, it } from 'vitest';
import { deferred } from '../testing/fakeCore';
import { createFolderRunner, totalBytes, visibleMods, visiblePacks, type ModFileEntry } from './folderView';

const mod = (name: string, bytes: number, enabled: boolean): ModFileEntry => ({ name, bytes, enabled, manageable: true });

describe('mod and pack lists', () => {
  const mods = [mod('Sodium.jar', 10, true), mod('lithium.jar.disabled', 30, false), mod('Iris.jar', 30, true)];
  const names = (list: { name: string }[]) => list.map((entry) => entry.name);

  it('filters by state and a trimmed, case-blind search, and sorts three ways', () => {
    expect(names(visibleMods(mods, '  SOD ', 'all', 'name'))).toEqual(['Sodium.jar']);
    expect(names(visibleMods(mods, '', 'off', 'name'))).toEqual(['lithium.jar.disabled']);
    expect(names(visibleMods(mods, '', 'on', 'name'))).toEqual(['Iris.jar', 'Sodium.jar']);
    expect(names(visibleMods(mods, '', 'all', 'size'))).toEqual(['Iris.jar', 'lithium.jar.disabled', 'Sodium.jar']);
    expect(names(visibleMods(mods, '', 'all', 'enabled'))).toEqual(['Iris.jar', 'Sodium.jar', 'lithium.jar.disabled']);
  });

  it('counts folders as 0 bytes', () => {
    const packs = [
      { name: 'Old Pack', bytes: null, isFolder: true },
      { name: 'a.zip', bytes: 5, isFolder: false },
    ];
    expect(names(visiblePacks(packs, '', 'size'))).toEqual(['a.zip', 'Old Pack']);
    expect(totalBytes(packs)).toBe(5);
  });
});

describe('the folder runner', () => {
  function runner() {
    const log: string[] = [];
    const run = createFolderRunner({
      setBusy: (busy) => log.push(`busy ${busy}`),
      setError: (text) => log.push(`error ${text}`),
      errorText: (failure) => String(failure),
    });
    return { run, log };
  }

  it('skips a background run while another is in flight and waits for it before a user action', async () => {
    const { run, log } = runner();
    const first = deferred<string>();
    let backgroundRuns = 0;
    run.background(() => {
      backgroundRuns += 1;
      return first.promise;
    }, (value) => log.push(`poll ${value}`));
    run.background(() => {
      backgroundRuns += 1;
      return Promise.resolve('x');
    }, () => undefined);
    expect(backgroundRuns).toBe(1);

    let actionStarted = false;
    const action = run.action(async () => {
      actionStarted = true;
      return 'listing';
    }, (value) => log.push(`took ${value}`));
    await Promise.resolve();
    expect(actionStarted).toBe(false);
    first.resolve('old');
    await action;
    expect(actionStarted).toBe(true);
    expect(log).toEqual(['busy true', 'error ', 'poll old', 'took listing', 'error ', 'busy false']);
  });

  it('skips a second user action while one is busy, shows failures and keeps busy to the end', async () => {
    const { run, log } = runner();
    const slow = deferred<string>();
    const one = run.action(() => slow.promise, () => log.push('first done'));
    let second = false;
    await run.action(async () => {
      second = true;
      return '';
    }, () => undefined);
    expect(second).toBe(false);
    slow.reject('Najpierw zamknij Minecraft.');
    await one;
    expect(log).toEqual(['busy true', 'error ', 'error Najpierw zamknij Minecraft.', 'busy false']);

    run.background(() => Promise.reject('Za dużo wpisów w folderze mods.'), () => undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(log.at(-1)).toBe('error Za dużo wpisów w folderze mods.');
  });
});
