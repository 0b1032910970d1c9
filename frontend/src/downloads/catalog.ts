// The page's own copy of Mojang's version manifest. The page fetches it straight from the
// metadata host, keeps what passes the checks below in local storage and fetches single
// version documents for their details. It only offers choices: the core fetches and
// verifies every file again before anything reaches the disk.

import type { VersionCatalog, VersionDetails, VersionEntry } from '../shell/records';
import type { CatalogSource } from '../shell/viewProps';
import { translate } from '../shared/translate';

export const mojangMetaHost = 'piston-meta.mojang.com';
export const manifestUrl = `https://${mojangMetaHost}/mc/game/version_manifest_v2.json`;
export const catalogStorageKey = 'nolt.catalog.v1';
export const catalogByteCap = 5_242_880;
export const catalogTimeoutMs = 15_000;
/** Finished details kept, and details requests sharing one fetch. */
export const detailsCacheSize = 32;

const maxVersions = 10_000;

export const catalogFormatError = 'Nieprawidłowy format katalogu Mojang.';
export const missingReleaseError = 'Brakuje aktualnej stabilnej wersji w katalogu.';
export const tooLargeError = 'Odpowiedź jest zbyt duża.';
export const badMetadataAddressError = 'Odrzucono nieprawidłowy adres metadanych.';
export const noDigestError = 'Brak dostępu do funkcji sprawdzania integralności.';
export const digestMismatchError = 'Metadane nie zgadzają się z sumą kontrolną Mojang.';
export const badDocumentError = 'Nieprawidłowe metadane wersji.';

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isText(value: unknown, min: number, max: number): value is string {
  return typeof value === 'string' && value.length >= min && value.length <= max;
}

const sha1Pattern = /^[0-9a-fA-F]{40}$/;
// The path is matched exactly; only the digest's case and the ".json" ending's are free.
const packagePath = /^\/v1\/packages\/[0-9a-fA-F]{40}\/[^/]+\.[jJ][sS][oO][nN]$/;

function isSha1(value: unknown): value is string {
  return typeof value === 'string' && sha1Pattern.test(value);
}

function parsesAsDate(text: string): boolean {
  return !Number.isNaN(Date.parse(text));
}

/** True for the address of a package document on the Mojang metadata host. */
export function isPackageUrl(text: unknown): boolean {
  if (!isText(text, 1, 1024)) return false;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  // The parser drops an empty user name, a default port, an empty query or fragment and
  // outer blanks; the text itself must not carry any of them either.
  const origin = `https://${mojangMetaHost}/`;
  if (text.slice(0, origin.length).toLowerCase() !== origin) return false;
  if (text.includes('?') || text.includes('#')) return false;
  return (
    url.protocol === 'https:' &&
    url.hostname === mojangMetaHost &&
    url.port === '' &&
    url.username === '' &&
    url.password === '' &&
    packagePath.test(url.pathname)
  );
}

function takenEntry(element: unknown): VersionEntry | null {
  if (!isObject(element)) return null;
  const { id, type, url, sha1, releaseTime } = element;
  if (!isText(id, 1, 200) || !isText(type, 1, 40) || !isPackageUrl(url) || !isSha1(sha1)) return null;
  if (!isText(releaseTime, 1, 70) || !parsesAsDate(releaseTime)) return null;
  return { id, type, url: url as string, sha1: sha1.toLowerCase(), releaseTime };
}

/**
 * The catalog in a manifest: malformed entries are skipped, the first of equal ids wins,
 * and the manifest is refused only when its frame is wrong or its current release is
 * missing. Throws an Error with the Polish text.
 */
export function validateCatalog(value: unknown, time: Date): VersionCatalog {
  if (!isObject(value) || !isObject(value.latest)) throw new Error(catalogFormatError);
  const { release, snapshot } = value.latest;
  const versions = value.versions;
  if (!isText(release, 1, 200) || !isText(snapshot, 1, 200)) throw new Error(catalogFormatError);
  if (!Array.isArray(versions) || versions.length < 1 || versions.length > maxVersions) throw new Error(catalogFormatError);
  const taken: VersionEntry[] = [];
  const ids = new Set<string>();
  for (const element of versions) {
    const entry = takenEntry(element);
    if (entry === null || ids.has(entry.id)) continue;
    ids.add(entry.id);
    taken.push(entry);
  }
  if (!ids.has(release)) throw new Error(missingReleaseError);
  return { latest: { release, snapshot }, versions: taken, fetchedAt: time.toISOString() };
}

function pageStorage(): Storage {
  return window.localStorage;
}

/** The stored catalog checked again, or null when it is absent or fails any check. */
export function loadCachedCatalog(storage: () => Storage = pageStorage): VersionCatalog | null {
  try {
    const text = storage().getItem(catalogStorageKey);
    if (text === null) return null;
    const value: unknown = JSON.parse(text);
    if (!isObject(value) || typeof value.fetchedAt !== 'string' || !parsesAsDate(value.fetchedAt)) return null;
    return validateCatalog(value, new Date(value.fetchedAt));
  } catch {
    return null;
  }
}

function contentLength(response: Response): number | null {
  const header = response.headers.get('content-length');
  if (header === null || !/^\s*\d+\s*$/.test(header)) return null;
  return Number(header);
}

/** Settles only by rejecting, with the abort's reason, once the signal fires. */
function abortion(signal: AbortSignal): Promise<never> {
  const promise = new Promise<never>((_, reject) => {
    const fail = () => reject(signal.reason ?? new DOMException('', 'AbortError'));
    if (signal.aborted) fail();
    else signal.addEventListener('abort', fail, { once: true });
  });
  promise.catch(() => undefined);
  return promise;
}

async function readBody(response: Response, aborted: Promise<never>): Promise<Uint8Array> {
  const body = response.body;
  if (!body || typeof body.getReader !== 'function') {
    const whole = new Uint8Array(await Promise.race([response.arrayBuffer(), aborted]));
    if (whole.byteLength > catalogByteCap) throw new Error(tooLargeError);
    return whole;
  }
  const reader = body.getReader();
  const pieces: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await Promise.race([reader.read(), aborted]);
      if (done) break;
      total += value.byteLength;
      if (total > catalogByteCap) throw new Error(tooLargeError);
      pieces.push(value);
    }
  } catch (failure) {
    void reader.cancel().catch(() => undefined);
    throw failure;
  }
  const joined = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    joined.set(piece, at);
    at += piece.byteLength;
  }
  return joined;
}

/**
 * The body of one catalog request: no credentials, no cache, a redirect is a failure, the
 * whole request is aborted after 15 s and more than 5 MiB is refused, announced or not.
 */
export async function fetchCapped(address: string, fetcher: typeof fetch = fetch): Promise<Uint8Array> {
  const controller = new AbortController();
  const aborted = abortion(controller.signal);
  const timer = setTimeout(() => controller.abort(), catalogTimeoutMs);
  try {
    const response = await Promise.race([
      fetcher(address, { credentials: 'omit', redirect: 'error', cache: 'no-store', signal: controller.signal }),
      aborted,
    ]);
    if (response.status < 200 || response.status > 299) {
      void response.body?.cancel().catch(() => undefined);
      throw new Error(translate('Serwer zwrócił HTTP ') + String(response.status) + '.');
    }
    const announced = contentLength(response);
    if (announced !== null && announced > catalogByteCap) {
      void response.body?.cancel().catch(() => undefined);
      throw new Error(tooLargeError);
    }
    return await readBody(response, aborted);
  } finally {
    clearTimeout(timer);
  }
}

function parseJson(bytes: Uint8Array): unknown {
  return JSON.parse(new TextDecoder('utf-8').decode(bytes));
}

/** Fetches, checks and stores a fresh catalog; a failing store is ignored. */
export async function refreshCatalog(
  fetcher: typeof fetch = fetch,
  now: () => Date = () => new Date(),
  storage: () => Storage = pageStorage,
): Promise<VersionCatalog> {
  const catalog = validateCatalog(parseJson(await fetchCapped(manifestUrl, fetcher)), now());
  try {
    storage().setItem(catalogStorageKey, JSON.stringify(catalog));
  } catch {
    // The catalog still serves this page load; the next one fetches again.
  }
  return catalog;
}

function hex(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function checkEntry(entry: VersionEntry): void {
  if (!isPackageUrl(entry.url) || !isSha1(entry.sha1)) throw new Error(badMetadataAddressError);
}

function detailsOf(entry: VersionEntry, document: JsonObject, sha1: string): VersionDetails {
  const java = isObject(document.javaVersion) ? document.javaVersion : {};
  const downloads = isObject(document.downloads) ? document.downloads : {};
  const client = isObject(downloads.client) ? downloads.client : {};
  const size = client.size;
  return {
    id: entry.id,
    type: entry.type,
    libraries: (document.libraries as unknown[]).length,
    javaMajor: typeof java.majorVersion === 'number' ? java.majorVersion : null,
    javaComponent: typeof java.component === 'string' ? java.component : null,
    clientBytes: typeof size === 'number' && Number.isFinite(size) && size >= 0 ? size : null,
    sha1,
  };
}

export interface DetailsFetcherOptions {
  fetcher?: typeof fetch;
  /** The web view's digest service; absent outside a secure context. */
  subtle?: () => SubtleCrypto | undefined;
}

/**
 * `fetchVersionDetails` with its own cache: at most 32 finished answers (the oldest goes
 * first) and at most 32 shared requests in flight, keyed by the entry's id, type, address
 * and digest. Every answer is a fresh copy.
 */
export function createDetailsFetcher(options: DetailsFetcherOptions = {}): (entry: VersionEntry) => Promise<VersionDetails> {
  const fetcher = options.fetcher ?? ((input, init) => fetch(input, init));
  const subtle = options.subtle ?? (() => globalThis.crypto?.subtle);
  const finished = new Map<string, VersionDetails>();
  const inFlight = new Map<string, Promise<VersionDetails>>();

  const fetchOne = async (entry: VersionEntry): Promise<VersionDetails> => {
    checkEntry(entry);
    const bytes = await fetchCapped(entry.url, fetcher);
    const digests = subtle();
    if (!digests || typeof digests.digest !== 'function') throw new Error(noDigestError);
    const sha1 = hex(await digests.digest('SHA-1', bytes as Uint8Array<ArrayBuffer>));
    if (sha1 !== entry.sha1.toLowerCase()) throw new Error(digestMismatchError);
    const document = parseJson(bytes);
    if (!isObject(document) || document.id !== entry.id || !Array.isArray(document.libraries)) throw new Error(badDocumentError);
    return detailsOf(entry, document, sha1);
  };

  return async (entry) => {
    checkEntry(entry);
    const key = JSON.stringify([entry.id, entry.type, entry.url, entry.sha1.toLowerCase()]);
    const cached = finished.get(key);
    if (cached) return { ...cached };
    const running = inFlight.get(key);
    if (running) return { ...(await running) };
    const request = fetchOne(entry);
    const shared = inFlight.size < detailsCacheSize;
    if (shared) inFlight.set(key, request);
    try {
      const result = await request;
      if (!finished.has(key) && finished.size >= detailsCacheSize) finished.delete(finished.keys().next().value as string);
      finished.set(key, result);
      return { ...result };
    } finally {
      if (shared) inFlight.delete(key);
    }
  };
}

/** Details of one catalog entry, through the page's one details cache. */
export const fetchVersionDetails = createDetailsFetcher();

/** The catalog as the page's root uses it. */
export const catalogSource: CatalogSource = {
  loadCached: () => loadCachedCatalog(),
  refresh: () => refreshCatalog(),
  fetchDetails: fetchVersionDetails,
};
