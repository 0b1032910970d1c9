// Display forms of sizes, rates, durations, counts and dates. Numbers use the page's
// formatting locale (its decimal and grouping signs, no trailing zeros); unit words and
// "—" are fixed. The play-time form uses no locale at all.

import { storedCount } from './store';
import { formatLocale as pageLocale } from './translate';

const kib = 1024;
const mib = 1024 * 1024;
const gib = 1024 * 1024 * 1024;
const none = '—';

function numberIn(locale: string, value: number, decimals: number): string {
  return new Intl.NumberFormat(locale, { maximumFractionDigits: decimals }).format(value);
}

/** Bytes as MiB with at most one decimal. */
export function formatMiB(bytes: number, locale: string = pageLocale): string {
  return `${numberIn(locale, bytes / mib, 1)} MiB`;
}

/** Bytes as MiB with at most two decimals. */
export function formatMiBFine(bytes: number, locale: string = pageLocale): string {
  return `${numberIn(locale, bytes / mib, 2)} MiB`;
}

/** Bytes as GiB, MiB or KiB, whichever the size reaches. */
export function formatSize(bytes: number, locale: string = pageLocale): string {
  if (bytes >= gib) return `${numberIn(locale, bytes / gib, 2)} GiB`;
  if (bytes >= mib) return `${numberIn(locale, bytes / mib, 2)} MiB`;
  return `${numberIn(locale, bytes / kib, 1)} KiB`;
}

/** Bytes per second; null is "—". */
export function formatRate(bytesPerSecond: number | null, locale: string = pageLocale): string {
  if (bytesPerSecond === null) return none;
  if (bytesPerSecond === 0) return '0 KiB/s';
  if (bytesPerSecond < mib) return `${numberIn(locale, bytesPerSecond / kib, 1)} KiB/s`;
  return `${formatMiB(bytesPerSecond, locale)}/s`;
}

/** Remaining seconds, rounded up to the unit shown; null is "—". */
export function formatEta(seconds: number | null, locale: string = pageLocale): string {
  if (seconds === null) return none;
  if (seconds < 60) return `${numberIn(locale, Math.ceil(seconds), 0)} s`;
  if (seconds < 3600) return `${numberIn(locale, Math.ceil(seconds / 60), 0)} min`;
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.ceil((seconds - hours * 3600) / 60);
  return `${numberIn(locale, hours, 0)} h ${numberIn(locale, minutes, 0)} min`;
}

/** A count in the locale's compact notation, at most one decimal. */
export function formatCompactNumber(count: number, locale: string = pageLocale): string {
  return new Intl.NumberFormat(locale, { notation: 'compact', maximumFractionDigits: 1 }).format(count);
}

/** A date (text or Unix milliseconds) in the locale's short numeric form; "—" when invalid. */
export function formatDate(value: unknown, locale: string = pageLocale): string {
  if (typeof value !== 'string' && typeof value !== 'number' && !(value instanceof Date)) return none;
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return none;
  return date.toLocaleDateString(locale);
}

/** Play time in whole hours and minutes, e.g. "1 h 29 min". */
export function formatPlaytime(ms: unknown): string {
  const minutes = Math.floor(storedCount(ms) / 60000);
  return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
}
