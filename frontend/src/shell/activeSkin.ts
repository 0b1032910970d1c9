// The active local skin: the skin the home page shows until the account's own is
// fetched. Read once at start; a value that is not a small 64-pixel-wide PNG is ignored.

import type { SkinData } from './records';

export const activeSkinKey = 'nolt.skin.preview.v1';

const maxTextLength = 90000;
const minBytes = 33;
const maxBytes = 65536;
const pngSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

export function decodeBase64(text: string): Uint8Array | null {
  try {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}

function readUint32(bytes: Uint8Array, at: number): number {
  return ((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3];
}

/** The PNG's height when the bytes are a PNG of 33 to 65,536 bytes, 64 wide and 32 or 64 high; else null. */
export function skinPngHeight(bytes: Uint8Array): 32 | 64 | null {
  if (bytes.length < minBytes || bytes.length > maxBytes) return null;
  if (pngSignature.some((byte, index) => bytes[index] !== byte)) return null;
  const ihdr = String.fromCharCode(...bytes.slice(12, 16));
  if (readUint32(bytes, 8) !== 13 || ihdr !== 'IHDR') return null;
  const width = readUint32(bytes, 16);
  const height = readUint32(bytes, 20);
  return width === 64 && (height === 32 || height === 64) ? height : null;
}

/** Standard Base64 of the bytes. */
export function encodeBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

/** True for Base64 text shorter than 90,000 characters of a PNG that `skinPngHeight` accepts. */
export function isSkinPng(png: unknown): png is string {
  if (typeof png !== 'string' || png.length >= maxTextLength) return false;
  const bytes = decodeBase64(png);
  return bytes !== null && skinPngHeight(bytes) !== null;
}

/** The stored active skin, or null when none is stored or it cannot be used. */
export function loadActiveSkin(storage: () => Storage = () => window.localStorage): SkinData | null {
  try {
    const value: unknown = JSON.parse(storage().getItem(activeSkinKey) ?? 'null');
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
    const { png, slim } = value as { png?: unknown; slim?: unknown };
    return isSkinPng(png) ? { png, slim: slim === true } : null;
  } catch {
    return null;
  }
}

/** Stores the skin, or removes the key for none; a failing write throws. */
export function storeActiveSkin(skin: SkinData | null, storage: Storage = window.localStorage): void {
  if (skin === null) storage.removeItem(activeSkinKey);
  else storage.setItem(activeSkinKey, JSON.stringify({ png: skin.png, slim: skin.slim }));
}
