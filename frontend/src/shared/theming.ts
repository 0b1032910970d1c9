// Colours derived from the user's accent. The page is dark and the accent serves both as
// a fill and as text or lines on dark panels, so the shell derives a lightened variant
// that stays readable on the darkest panel and an ink colour for text on accent fills.

import { defaultAccent } from './store';

export interface Hsv {
  /** Degrees, 0 up to but not including 360. */
  h: number;
  /** 0 to 1. */
  s: number;
  /** 0 to 1. */
  v: number;
}

/** The darkest panel colour that accent text must stay readable on. */
export const referenceSurface = '#17171a';
const minimumContrast = 4.5;
const inkThreshold = 0.179;
export const darkInk = '#101010';
export const lightInk = '#ffffff';

const hexPattern = /^#[0-9a-fA-F]{6}$/;

/** True for "#" and exactly six hexadecimal digits, either letter case. */
export function isAccentHex(text: unknown): text is string {
  return typeof text === 'string' && hexPattern.test(text);
}

function channels(hex: string): [number, number, number] {
  const valid = isAccentHex(hex) ? hex : defaultAccent;
  return [1, 3, 5].map((at) => parseInt(valid.slice(at, at + 2), 16)) as [number, number, number];
}

function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

function toHex(red: number, green: number, blue: number): string {
  return `#${[red, green, blue].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

function linear(byte: number): number {
  const c = byte / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** The WCAG 2 relative luminance, 0 to 1. */
export function relativeLuminance(hex: string): number {
  const [r, g, b] = channels(hex);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

const surfaceLuminance = relativeLuminance(referenceSurface);

function contrastOnSurface(hex: string): number {
  return (relativeLuminance(hex) + 0.05) / (surfaceLuminance + 0.05);
}

/** The accent itself, or the first 5% step towards white that reads at 4.5:1 on the surface. */
export function visibleAccent(hex: string): string {
  const [r, g, b] = channels(hex);
  for (let k = 0; k <= 20; k += 1) {
    const step = (c: number) => roundHalfUp(c + ((255 - c) * k) / 20);
    const candidate = toHex(step(r), step(g), step(b));
    if (contrastOnSurface(candidate) >= minimumContrast) return candidate;
  }
  return lightInk;
}

/** Text colour on an accent fill, judged by the accent alone. */
export function accentInk(hex: string): string {
  return relativeLuminance(hex) > inkThreshold ? darkInk : lightInk;
}

/** The three custom properties the root element carries for an accent. */
export function accentProperties(accent: string): Record<'--accent' | '--accent-visible' | '--accent-ink', string> {
  return {
    '--accent': accent,
    '--accent-visible': visibleAccent(accent),
    '--accent-ink': accentInk(accent),
  };
}

export function hsvToHex({ h, s, v }: Hsv): string {
  const chroma = v * s;
  const x = chroma * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = v - chroma;
  let rgb: [number, number, number];
  if (h < 60) rgb = [chroma, x, 0];
  else if (h < 120) rgb = [x, chroma, 0];
  else if (h < 180) rgb = [0, chroma, x];
  else if (h < 240) rgb = [0, x, chroma];
  else if (h < 300) rgb = [x, 0, chroma];
  else rgb = [chroma, 0, x];
  const [red, green, blue] = rgb.map((c) => roundHalfUp((c + m) * 255));
  return toHex(red, green, blue);
}

/** HSV of a colour; text that is not an accent hex reads as the default accent. */
export function hexToHsv(text: string): Hsv {
  const [r, g, b] = channels(isAccentHex(text) ? text : defaultAccent).map((c) => c / 255);
  const max = Math.max(r, g, b);
  const delta = max - Math.min(r, g, b);
  let hue = 0;
  if (delta !== 0) {
    if (max === r) hue = 60 * (((g - b) / delta) % 6);
    else if (max === g) hue = 60 * ((b - r) / delta + 2);
    else hue = 60 * ((r - g) / delta + 4);
  }
  return { h: (hue + 360) % 360, s: max === 0 ? 0 : delta / max, v: max };
}
