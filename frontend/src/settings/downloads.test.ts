import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultPreferences, type ProfileStore } from '../shared/store';
import { buildDiagnosticsReport, diagnosticsReportText, downloadDiagnosticsReport, preflightDiagnosticsInput } from './diagnostics';
import { downloadTextFile } from './download';
import { exportProfiles, profilesExportText } from './profilesExport';

interface Offered {
  name: string;
  blob: Blob;
  address: string;
}

let offered: Offered[];
let revoked: string[];
let clickFails: boolean;

beforeEach(() => {
  offered = [];
  revoked = [];
  clickFails = false;
  vi.useFakeTimers();
  const blobs = new Map<string, Blob>();
  let next = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const address = `blob:nolt://localhost/${(next += 1)}`;
    blobs.set(address, blob);
    return address;
  });
  URL.revokeObjectURL = vi.fn((address: string) => void revoked.push(address));
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    if (clickFails) throw new Error('blocked');
    offered.push({ name: this.download, blob: blobs.get(this.href)!, address: this.href });
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('downloads', () => {
  it('offers a JSON blob under its name and releases the address after the delay', async () => {
    downloadTextFile('{"a":1}', 'nolt-migration.json');
    expect(offered).toHaveLength(1);
    expect(offered[0].name).toBe('nolt-migration.json');
    expect(offered[0].blob.type).toBe('application/json');
    expect(await offered[0].blob.text()).toBe('{"a":1}');
    expect(document.querySelector('a')).toBeNull();
    vi.advanceTimersByTime(2999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual([offered[0].address]);
  });

  it('releases the address even when the click fails, and lets the failure through', () => {
    clickFails = true;
    expect(() => downloadDiagnosticsReport({ scope: 'app' })).toThrow('blocked');
    vi.advanceTimersByTime(1000);
    expect(revoked).toHaveLength(1);
  });
});

describe('diagnostics report', () => {
  it.each([-1, 2.5, '12', 9_007_199_254_740_992, Number.NaN, null])('writes the count %s as null', (value) => {
    expect(buildDiagnosticsReport({ scope: 'app', profiles: value })).toMatchObject({ profiles: null });
  });

  it('gives the preflight form with every field unchecked when no scope is given', () => {
    expect(buildDiagnosticsReport({})).toEqual({
      format: 1,
      launcher: 'NOLT Client',
      version: '1.0.0',
      scope: 'preflight',
      gameStatus: 'unchecked',
      expected: null,
      verified: null,
      missing: null,
      invalid: null,
      javaReady: false,
      fabricStatus: 'unchecked',
    });
  });

  it('falls back on unknown words and takes booleans only when exactly true', () => {
    expect(buildDiagnosticsReport({ scope: 'app', panorama: 'sunset', localStorageAvailable: 'true' })).toMatchObject({
      panorama: 'minimal',
      localStorageAvailable: false,
    });
    expect(buildDiagnosticsReport({ scope: 'preflight', gameStatus: 'done', javaReady: 1 })).toMatchObject({
      gameStatus: 'unchecked',
      javaReady: false,
    });
  });

  it('writes the keys of its scope only, indented by two blanks, with one final line feed', () => {
    const text = diagnosticsReportText({ scope: 'app', profiles: 3, localStorageAvailable: true, catalogEntries: 700, panorama: 'classic', gameStatus: 'ready' });
    expect(text).toBe(
      '{\n  "format": 1,\n  "launcher": "NOLT Client",\n  "version": "1.0.0",\n  "scope": "app",\n  "profiles": 3,\n' +
        '  "localStorageAvailable": true,\n  "catalogEntries": 700,\n  "panorama": "classic"\n}\n',
    );
    const preflight = Object.keys(buildDiagnosticsReport({ scope: 'preflight', profiles: 2 }));
    expect(preflight).not.toContain('profiles');
  });

  it('derives the preflight words from the readiness replies', () => {
    const game = { expected: 10, verified: 10, missing: 0, invalid: 0 };
    expect(preflightDiagnosticsInput({ game, javaVersion: '21.0.5' }, 'Fabric', '0.16.9', { kind: 'answered', ready: true, loader: '0.16.9' })).toMatchObject({
      gameStatus: 'ready',
      javaReady: true,
      fabricStatus: 'ready',
    });
    expect(preflightDiagnosticsInput({ game: { ...game, missing: 1 } }, 'Quilt', undefined, { kind: 'answered', ready: true, loader: 'x' })).toMatchObject({
      gameStatus: 'not-ready',
      javaReady: false,
      fabricStatus: 'ready',
    });
    expect(preflightDiagnosticsInput({ game: null }, 'Fabric', '0.16.9', { kind: 'answered', ready: true, loader: '0.15.0' }).fabricStatus).toBe('not-ready');
    expect(preflightDiagnosticsInput(null, 'Fabric', undefined, { kind: 'failed' })).toMatchObject({ gameStatus: 'unchecked', fabricStatus: 'not-ready' });
    expect(preflightDiagnosticsInput(null, 'Vanilla', undefined, { kind: 'unchecked' }).fabricStatus).toBe('not-required');
  });
});

describe('profiles export', () => {
  const store: ProfileStore = {
    instances: [{ id: 'a', name: 'A', version: '1.21', loader: 'Vanilla', ram: 4, playtimeMs: 5, custom: { kept: true } }],
    preferences: { ...defaultPreferences, futureKey: 'kept' },
  };

  it('writes the in-memory record with every field, indented, without a final line feed', async () => {
    const toasts: string[] = [];
    exportProfiles(store, (text) => toasts.push(text));
    exportProfiles(store, (text) => toasts.push(text));
    expect(toasts).toEqual(['Przygotowano eksport profili.', 'Przygotowano eksport profili.']);
    expect(offered.map((file) => file.name)).toEqual(['nolt-profiles.json', 'nolt-profiles.json']);
    const [first, second] = await Promise.all(offered.map((file) => file.blob.text()));
    expect(first).toBe(second);
    expect(first.endsWith('}')).toBe(true);
    expect(JSON.parse(first)).toEqual({ instances: store.instances, preferences: store.preferences });
    expect(profilesExportText({ instances: [], preferences: defaultPreferences })).toContain('"instances": []');
    vi.advanceTimersByTime(1000);
    expect(revoked).toHaveLength(2);
  });

  it('says so in the toast when the download fails', () => {
    clickFails = true;
    const toasts: string[] = [];
    exportProfiles(store, (text) => toasts.push(text));
    expect(toasts).toEqual(['Nie udało się przygotować eksportu.']);
  });
});
