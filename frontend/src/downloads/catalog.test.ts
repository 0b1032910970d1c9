import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VersionEntry } from '../shell/records';
import {
  catalogByteCap,
  catalogStorageKey,
  createDetailsFetcher,
  fetchCapped,
  isPackageUrl,
  loadCachedCatalog,
  manifestUrl,
  refreshCatalog,
  validateCatalog,
} from './catalog';

const sha = 'a'.repeat(40);
const host = 'https://piston-meta.mojang.com';
const packageUrl = (id: string, digest = sha) => `${host}/v1/packages/${digest}/${id}.json`;
const entry = (id: string, patch: Record<string, unknown> = {}) => ({
  id,
  type: 'release',
  url: packageUrl(id),
  sha1: sha,
  releaseTime: '2024-12-03T10:12:57+00:00',
  ...patch,
});
const manifest = (versions: unknown[], latest: unknown = { release: '1.21.4', snapshot: '24w46a' }) => ({ latest, versions });
const time = new Date('2025-01-02T03:04:05.678Z');

// The real documents' folder: NOLT_REAL_FIXTURES (scripts/test passes the
// build's setting), else the default beside the checkout. Absent, the tests
// that need it skip, except under CI=true, where that is a failure.
function realFixtures(): string | null {
  const folder = process.env.NOLT_REAL_FIXTURES || resolve(process.cwd(), '..', '..', 'shared', 'fixtures');
  if (existsSync(join(folder, 'mojang'))) return join(folder, 'mojang');
  if (process.env.CI === 'true' || process.env.CI === '1') {
    throw new Error(`the real fixtures are required under CI=true, but ${join(folder, 'mojang')} is missing`);
  }
  return null;
}
const mojangFixtures = realFixtures();

describe('isPackageUrl', () => {
  it.each([
    [packageUrl('1.21.4'), true],
    [packageUrl('1.21.4', 'ABCDEF0123456789abcdef0123456789ABCDEF01'), true],
    [`${host}/v1/packages/${sha}/1.21.4.JSON`, true],
    [`${host}/v1/packages/${sha}/x.json`, true],
    ['https://PISTON-META.MOJANG.COM/v1/packages/' + sha + '/a.json', true],
    [`${host}/V1/PACKAGES/${sha}/a.json`, false],
    [`${host}/v1/Packages/${sha}/a.json`, false],
    ['http://piston-meta.mojang.com/v1/packages/' + sha + '/a.json', false],
    ['https://piston-data.mojang.com/v1/packages/' + sha + '/a.json', false],
    ['https://piston-meta.mojang.com.evil.test/v1/packages/' + sha + '/a.json', false],
    ['https://piston-meta.mojang.com:443/v1/packages/' + sha + '/a.json', false],
    ['https://piston-meta.mojang.com:8443/v1/packages/' + sha + '/a.json', false],
    ['https://user@piston-meta.mojang.com/v1/packages/' + sha + '/a.json', false],
    ['https://@piston-meta.mojang.com/v1/packages/' + sha + '/a.json', false],
    ['https://u:p@piston-meta.mojang.com/v1/packages/' + sha + '/a.json', false],
    [packageUrl('a') + '?x=1', false],
    [packageUrl('a') + '?', false],
    [packageUrl('a') + '#top', false],
    [`${host}/v1/packages/${'a'.repeat(39)}/a.json`, false],
    [`${host}/v1/packages/${'a'.repeat(41)}/a.json`, false],
    [`${host}/v1/packages/${'g'.repeat(40)}/a.json`, false],
    [`${host}/v1/packages/${sha}/sub/a.json`, false],
    [`${host}/v1/packages/${sha}/.json`, false],
    [`${host}/v1/packages/${sha}/a.jar`, false],
    [`${host}/v1/objects/${sha}/a.json`, false],
    [`${host}/mc/game/version_manifest_v2.json`, false],
    [' ' + packageUrl('a'), false],
    [`${host}/v1/packages/${sha}/${'a'.repeat(1024)}.json`, false],
    ['', false],
    ['not a url', false],
    [42, false],
  ])('%j → %s', (text, expected) => {
    expect(isPackageUrl(text)).toBe(expected);
  });
});

describe('validateCatalog', () => {
  it('keeps the five fields of each good entry, lower-cases the digest and stamps the time', () => {
    const upper = 'ABCDEF0123456789ABCDEF0123456789ABCDEF01';
    const catalog = validateCatalog(
      manifest([{ ...entry('1.21.4'), sha1: upper, url: packageUrl('1.21.4', upper), complianceLevel: 1 }]),
      time,
    );
    expect(catalog).toEqual({
      latest: { release: '1.21.4', snapshot: '24w46a' },
      versions: [{ id: '1.21.4', type: 'release', url: packageUrl('1.21.4', upper), sha1: upper.toLowerCase(), releaseTime: entry('x').releaseTime }],
      fetchedAt: '2025-01-02T03:04:05.678Z',
    });
    expect(Object.keys(catalog)).toEqual(['latest', 'versions', 'fetchedAt']);
    expect(Object.keys(catalog.versions[0])).toEqual(['id', 'type', 'url', 'sha1', 'releaseTime']);
  });

  it.each([
    ['not an object', 'x'],
    ['an id of 0 characters', { id: '' }],
    ['an id of 201 characters', { id: 'a'.repeat(201) }],
    ['a number id', { id: 5 }],
    ['a type of 41 characters', { type: 't'.repeat(41) }],
    ['an empty type', { type: '' }],
    ['another host', { url: 'https://example.test/v1/packages/' + sha + '/x.json' }],
    ['a query', { url: packageUrl('x') + '?a=b' }],
    ['39 hex digits in the address', { url: `${host}/v1/packages/${'a'.repeat(39)}/x.json` }],
    ['a sha1 of 39 digits', { sha1: 'a'.repeat(39) }],
    ['a sha1 with a non-hex digit', { sha1: 'z' + 'a'.repeat(39) }],
    ['a release time that is no date', { releaseTime: 'yesterday' }],
    ['a release time of 71 characters', { releaseTime: '2024-12-03T10:12:57+00:00'.padEnd(71, ' ') }],
    ['an empty release time', { releaseTime: '' }],
  ])('drops an entry with %s and keeps the rest', (_, patch) => {
    const bad = typeof patch === 'string' ? patch : entry('1.20.6', patch);
    const catalog = validateCatalog(manifest([entry('1.21.4'), bad, entry('1.21.3')]), time);
    expect(catalog.versions.map((version) => version.id)).toEqual(['1.21.4', '1.21.3']);
  });

  it('takes the first of equal ids, counting only taken entries', () => {
    const catalog = validateCatalog(
      manifest([
        entry('1.21.4', { sha1: 'x' }),
        entry('1.21.4', { type: 'first' }),
        entry('1.21.4', { type: 'second' }),
      ]),
      time,
    );
    expect(catalog.versions).toHaveLength(1);
    expect(catalog.versions[0].type).toBe('first');
  });

  it.each([
    ['a list', []],
    ['no latest', { versions: [entry('1.21.4')] }],
    ['a latest without snapshot', manifest([entry('1.21.4')], { release: '1.21.4' })],
    ['an empty release name', manifest([entry('1.21.4')], { release: '', snapshot: 's' })],
    ['a snapshot name of 201 characters', manifest([entry('1.21.4')], { release: '1.21.4', snapshot: 's'.repeat(201) })],
    ['no versions', { latest: { release: '1.21.4', snapshot: 's' } }],
    ['an empty version list', manifest([])],
    ['10,001 versions', manifest(Array.from({ length: 10_001 }, (_, i) => entry(`v${i}`)))],
  ])('refuses %s as a malformed catalog', (_, value) => {
    expect(() => validateCatalog(value, time)).toThrow('Nieprawidłowy format katalogu Mojang.');
  });

  it('accepts 10,000 versions', () => {
    const versions = Array.from({ length: 10_000 }, (_, i) => entry(i === 0 ? '1.21.4' : `v${i}`));
    expect(validateCatalog(manifest(versions), time).versions).toHaveLength(10_000);
  });

  it.each([
    ['its current release is missing', manifest([entry('1.21.3')])],
    ['its current release was dropped', manifest([entry('1.21.4', { url: 'https://example.test/x.json' }), entry('1.21.3')])],
    ['no entry is taken', manifest([1, 2, 3])],
  ])('refuses a catalog when %s', (_, value) => {
    expect(() => validateCatalog(value, time)).toThrow('Brakuje aktualnej stabilnej wersji w katalogu.');
  });

  it.skipIf(mojangFixtures === null)('takes every entry of the real manifest', () => {
    const real = JSON.parse(readFileSync(join(mojangFixtures!, 'version_manifest_v2.json'), 'utf8'));
    const catalog = validateCatalog(real, time);
    expect(catalog.latest).toEqual({ release: real.latest.release, snapshot: real.latest.snapshot });
    expect(catalog.versions).toHaveLength(real.versions.length);
    expect(catalog.versions.find((version) => version.id === '1.20.1')?.type).toBe('release');
  });
});

function bodyOf(size: number, chunk = 65536): ReadableStream<Uint8Array> {
  let left = size;
  return new ReadableStream({
    pull(controller) {
      if (left === 0) return controller.close();
      const length = Math.min(chunk, left);
      left -= length;
      controller.enqueue(new Uint8Array(length).fill(0x20));
    },
  });
}

function fetcherOf(respond: () => Response | Promise<Response>) {
  return vi.fn<typeof fetch>(async () => respond());
}

describe('fetchCapped', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('asks without credentials, cache or redirects and returns the bytes', async () => {
    const fetcher = fetcherOf(() => new Response('{"a":1}'));
    const bytes = await fetchCapped(manifestUrl, fetcher);
    expect(new TextDecoder().decode(bytes)).toBe('{"a":1}');
    const [address, init] = fetcher.mock.calls[0];
    expect(address).toBe('https://piston-meta.mojang.com/mc/game/version_manifest_v2.json');
    expect(init).toMatchObject({ credentials: 'omit', redirect: 'error', cache: 'no-store' });
    expect(init?.signal).toBeInstanceOf(AbortSignal);
  });

  it.each([404, 500, 199, 302])('turns status %i into the HTTP text', async (status) => {
    const fetcher = fetcherOf(() => ({ status, headers: new Headers(), body: null }) as unknown as Response);
    await expect(fetchCapped(manifestUrl, fetcher)).rejects.toThrow(`Serwer zwrócił HTTP ${status}.`);
  });

  it.each([
    ['announced', { 'content-length': String(catalogByteCap + 1) }, 10],
    ['streamed without a length', {}, catalogByteCap + 1],
  ])('refuses a body of 5,242,881 bytes %s', async (_, headers, size) => {
    const fetcher = fetcherOf(() => new Response(bodyOf(size), { headers }));
    await expect(fetchCapped(manifestUrl, fetcher)).rejects.toThrow('Odpowiedź jest zbyt duża.');
  });

  it('accepts a streamed body of exactly 5,242,880 bytes', async () => {
    const fetcher = fetcherOf(() => new Response(bodyOf(catalogByteCap, 1_000_003)));
    await expect(fetchCapped(manifestUrl, fetcher)).resolves.toHaveLength(catalogByteCap);
  });

  it('applies the cap to a response without a readable stream', async () => {
    const whole = (size: number) =>
      fetcherOf(() => ({ status: 200, headers: new Headers(), body: null, arrayBuffer: async () => new ArrayBuffer(size) }) as unknown as Response);
    await expect(fetchCapped(manifestUrl, whole(catalogByteCap + 1))).rejects.toThrow('Odpowiedź jest zbyt duża.');
    await expect(fetchCapped(manifestUrl, whole(catalogByteCap))).resolves.toHaveLength(catalogByteCap);
  });

  it('fails with the web view text when the request is redirected', async () => {
    const fetcher = vi.fn<typeof fetch>(async (_, init) => {
      if (init?.redirect === 'error') throw new TypeError('Failed to fetch');
      return new Response('{}');
    });
    await expect(fetchCapped(manifestUrl, fetcher)).rejects.toThrow('Failed to fetch');
  });

  it('aborts a request without an answer after 15 s', async () => {
    vi.useFakeTimers();
    const fetcher = vi.fn<typeof fetch>(() => new Promise(() => undefined));
    const result = fetchCapped(manifestUrl, fetcher);
    const outcome = result.then(
      () => 'answered',
      (failure: unknown) => (failure as Error).name,
    );
    await vi.advanceTimersByTimeAsync(14_999);
    expect(fetcher.mock.calls[0][1]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe('AbortError');
    expect(fetcher.mock.calls[0][1]?.signal?.aborted).toBe(true);
  });

  it('aborts a body that stalls, counting from the start of the request', async () => {
    vi.useFakeTimers();
    const stalled = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new Uint8Array(10));
      },
    });
    const result = fetchCapped(manifestUrl, fetcherOf(() => new Response(stalled)));
    const outcome = result.then(
      () => 'answered',
      (failure: unknown) => (failure as Error).name,
    );
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await outcome).toBe('AbortError');
  });
});

describe('stored catalog', () => {
  const good = () => validateCatalog(manifest([entry('1.21.4')]), time);
  beforeEach(() => localStorage.clear());

  it('a refresh fetches the manifest, validates it and stores it under nolt.catalog.v1', async () => {
    const fetcher = fetcherOf(() => new Response(JSON.stringify(manifest([entry('1.21.4'), entry('bad', { sha1: '' })]))));
    const catalog = await refreshCatalog(fetcher, () => time);
    expect(fetcher.mock.calls[0][0]).toBe(manifestUrl);
    expect(catalog).toEqual(good());
    expect(localStorage.getItem(catalogStorageKey)).toBe(JSON.stringify(good()));
    expect(loadCachedCatalog()).toEqual(good());
  });

  it('a refresh whose store fails still gives the catalog', async () => {
    const failing = () => ({ setItem: () => { throw new DOMException('full', 'QuotaExceededError'); } }) as unknown as Storage;
    const fetcher = fetcherOf(() => new Response(JSON.stringify(manifest([entry('1.21.4')]))));
    await expect(refreshCatalog(fetcher, () => time, failing)).resolves.toEqual(good());
  });

  it('a refresh of a manifest that is no JSON fails with the parser text and stores nothing', async () => {
    const fetcher = fetcherOf(() => new Response('<html>'));
    await expect(refreshCatalog(fetcher, () => time)).rejects.toBeInstanceOf(SyntaxError);
    expect(localStorage.getItem(catalogStorageKey)).toBeNull();
  });

  it.each([
    ['absent', null],
    ['not JSON', '{'],
    ['without fetchedAt', JSON.stringify({ ...good(), fetchedAt: undefined })],
    ['with a fetchedAt that is no date', JSON.stringify({ ...good(), fetchedAt: 'soon' })],
    ['with a numeric fetchedAt', JSON.stringify({ ...good(), fetchedAt: 5 })],
    ['without its current release', JSON.stringify({ ...good(), latest: { release: '9.9', snapshot: 's' } })],
    ['an array', '[]'],
  ])('a stored value %s is ignored', (_, text) => {
    if (text !== null) localStorage.setItem(catalogStorageKey, text);
    expect(loadCachedCatalog()).toBeNull();
  });

  it('a stored catalog is checked again: a tampered entry is dropped, its own time kept', () => {
    const stored = { ...good(), versions: [...good().versions, entry('evil', { url: 'https://example.test/v1/packages/' + sha + '/e.json' })] };
    localStorage.setItem(catalogStorageKey, JSON.stringify(stored));
    expect(loadCachedCatalog()).toEqual(good());
  });

  it('an unreadable storage gives no catalog', () => {
    const failing = () => ({ getItem: () => { throw new DOMException('denied', 'SecurityError'); } }) as unknown as Storage;
    expect(loadCachedCatalog(failing)).toBeNull();
  });
});

describe('version details', () => {
  const document = (id: string, extra: Record<string, unknown> = {}) =>
    JSON.stringify({ id, libraries: [{}, {}, {}], javaVersion: { component: 'java-runtime-delta', majorVersion: 21 }, downloads: { client: { size: 1234 } }, ...extra });
  const digest = (text: string) => createHash('sha1').update(text).digest('hex');
  const entryFor = (id: string, text: string, patch: Partial<VersionEntry> = {}): VersionEntry => ({
    id,
    type: 'release',
    url: packageUrl(id, digest(text)),
    sha1: digest(text),
    releaseTime: '2024-01-01T00:00:00Z',
    ...patch,
  });

  it('fetches the document, checks its SHA-1 and reads the details', async () => {
    const text = document('1.21.4');
    const fetcher = fetcherOf(() => new Response(text));
    const details = await createDetailsFetcher({ fetcher })(entryFor('1.21.4', text));
    expect(details).toEqual({
      id: '1.21.4',
      type: 'release',
      libraries: 3,
      javaMajor: 21,
      javaComponent: 'java-runtime-delta',
      clientBytes: 1234,
      sha1: digest(text),
    });
    expect(fetcher.mock.calls[0][0]).toBe(entryFor('1.21.4', text).url);
  });

  it.each([
    ['no javaVersion and a negative client size', { javaVersion: undefined, downloads: { client: { size: -1 } } }],
    ['text fields where numbers belong', { javaVersion: { majorVersion: '21', component: 7 }, downloads: { client: { size: '5' } } }],
    ['no downloads and a javaVersion list', { downloads: null, javaVersion: [21] }],
  ])('reads null for fields that are missing or mistyped: %s', async (_, extra) => {
    const text = document('1.21.4', extra);
    const details = await createDetailsFetcher({ fetcher: fetcherOf(() => new Response(text)) })(entryFor('1.21.4', text));
    expect(details).toMatchObject({ javaMajor: null, javaComponent: null, clientBytes: null, libraries: 3 });
  });

  it('compares the digest of an upper-case entry without regard to case', async () => {
    const text = document('1.21.4');
    const upper = entryFor('1.21.4', text, { sha1: digest(text).toUpperCase() });
    await expect(createDetailsFetcher({ fetcher: fetcherOf(() => new Response(text)) })(upper)).resolves.toMatchObject({ sha1: digest(text) });
  });

  it.each([
    ['another host', { url: 'https://example.test/v1/packages/' + sha + '/1.21.4.json' }],
    ['a digest of 39 digits', { sha1: 'a'.repeat(39) }],
  ])('refuses an entry with %s before any request', async (_, patch) => {
    const fetcher = fetcherOf(() => new Response('{}'));
    await expect(createDetailsFetcher({ fetcher })(entryFor('1.21.4', '{}', patch))).rejects.toThrow('Odrzucono nieprawidłowy adres metadanych.');
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('refuses bytes that do not hash to the entry digest', async () => {
    const fetcher = fetcherOf(() => new Response(document('1.21.4') + ' '));
    await expect(createDetailsFetcher({ fetcher })(entryFor('1.21.4', document('1.21.4')))).rejects.toThrow(
      'Metadane nie zgadzają się z sumą kontrolną Mojang.',
    );
  });

  it.each([
    ['another id', document('1.21.3')],
    ['no libraries list', JSON.stringify({ id: '1.21.4', libraries: {} })],
    ['an array', '[]'],
  ])('refuses a document with %s', async (_, text) => {
    const fetcher = fetcherOf(() => new Response(text));
    await expect(createDetailsFetcher({ fetcher })(entryFor('1.21.4', text))).rejects.toThrow('Nieprawidłowe metadane wersji.');
  });

  it('says so when the web view has no digest service', async () => {
    const text = document('1.21.4');
    const fetch = createDetailsFetcher({ fetcher: fetcherOf(() => new Response(text)), subtle: () => undefined });
    await expect(fetch(entryFor('1.21.4', text))).rejects.toThrow('Brak dostępu do funkcji sprawdzania integralności.');
  });

  it('makes one request for two equal requests at once and for later ones, answering copies', async () => {
    const text = document('1.21.4');
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const fetcher = fetcherOf(async () => {
      await gate;
      return new Response(text);
    });
    const fetchDetails = createDetailsFetcher({ fetcher });
    const first = fetchDetails(entryFor('1.21.4', text));
    const second = fetchDetails(entryFor('1.21.4', text));
    release();
    const [a, b] = await Promise.all([first, second]);
    const c = await fetchDetails(entryFor('1.21.4', text));
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(a).toEqual(b);
    expect(a).not.toBe(b);
    expect(c).toEqual(a);
    expect(c).not.toBe(a);
  });

  it('keeps 32 answers and drops the oldest for the 33rd', async () => {
    const texts = Array.from({ length: 33 }, (_, i) => document(`v${i}`));
    const byUrl = new Map(texts.map((text, i) => [entryFor(`v${i}`, text).url, text]));
    const fetcher = vi.fn<typeof fetch>(async (url) => new Response(byUrl.get(String(url))));
    const fetchDetails = createDetailsFetcher({ fetcher });
    for (let i = 0; i < 33; i += 1) await fetchDetails(entryFor(`v${i}`, texts[i]));
    expect(fetcher).toHaveBeenCalledTimes(33);
    await fetchDetails(entryFor('v1', texts[1]));
    expect(fetcher).toHaveBeenCalledTimes(33);
    await fetchDetails(entryFor('v0', texts[0]));
    expect(fetcher).toHaveBeenCalledTimes(34);
  });

  it('does not keep a failure: the next request asks again', async () => {
    const text = document('1.21.4');
    let status = 503;
    const fetcher = fetcherOf(() => new Response(text, { status }));
    const fetchDetails = createDetailsFetcher({ fetcher });
    await expect(fetchDetails(entryFor('1.21.4', text))).rejects.toThrow('Serwer zwrócił HTTP 503.');
    status = 200;
    await expect(fetchDetails(entryFor('1.21.4', text))).resolves.toMatchObject({ id: '1.21.4' });
    expect(fetcher).toHaveBeenCalledTimes(2);
  });

  it.skipIf(mojangFixtures === null)('verifies the real 1.20.1 document against the real manifest entry', async () => {
    const real = JSON.parse(readFileSync(join(mojangFixtures!, 'version_manifest_v2.json'), 'utf8'));
    const catalog = validateCatalog(real, time);
    const bytes = readFileSync(join(mojangFixtures!, 'version_1.20.1.json'));
    const fetcher = fetcherOf(() => new Response(bytes));
    const details = await createDetailsFetcher({ fetcher })(catalog.versions.find((version) => version.id === '1.20.1')!);
    expect(details).toMatchObject({ id: '1.20.1', type: 'release', javaMajor: 17, javaComponent: 'java-runtime-gamma' });
    expect(details.libraries).toBeGreaterThan(0);
    expect(details.clientBytes).toBeGreaterThan(0);
  });
});
