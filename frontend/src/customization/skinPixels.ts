// The skin editor's operations on the texture's pixels: colours, the square brush, the
// gap-free stroke, the bounded flood fill, the undo and redo stacks, the default skin, and
// which texture pixel lies under a position of each painting view.

import {
  faceRect,
  facePixel,
  flatHeight,
  flatLayout,
  flatPixel,
  flatWidth,
  type FaceRect,
  type Rect,
  type SkinFormat,
  type SkinLayer,
} from '../shared/skinLayout';
import type { FaceSelection } from './model3d';

export interface SkinPixels {
  width: number;
  height: SkinFormat;
  /** RGBA, four bytes a pixel, row after row. */
  data: Uint8ClampedArray;
}

export type Rgba = readonly [number, number, number, number];

export const transparent: Rgba = [0, 0, 0, 0];

export function blankPixels(height: SkinFormat = 64): SkinPixels {
  return { width: 64, height, data: new Uint8ClampedArray(64 * height * 4) };
}

export function copyPixels(pixels: SkinPixels): SkinPixels {
  return { width: pixels.width, height: pixels.height, data: new Uint8ClampedArray(pixels.data) };
}

export function inside(pixels: SkinPixels, x: number, y: number): boolean {
  return Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < pixels.width && y < pixels.height;
}

export function pixelAt(pixels: SkinPixels, x: number, y: number): Rgba {
  const at = (y * pixels.width + x) * 4;
  const d = pixels.data;
  return [d[at], d[at + 1], d[at + 2], d[at + 3]];
}

export function setPixel(pixels: SkinPixels, x: number, y: number, value: Rgba): void {
  pixels.data.set(value, (y * pixels.width + x) * 4);
}

/** "#rrggbb" as an opaque colour. */
export function opaqueColour(hex: string): Rgba {
  const value = Number.parseInt(hex.slice(1, 7), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255, 255];
}

/** The colour's "#rrggbb" in lower-case digits. */
export function hexOf([r, g, b]: Rgba): string {
  return `#${[r, g, b].map((part) => part.toString(16).padStart(2, '0')).join('')}`;
}

const sameColour = (a: Rgba, b: Rgba) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];

/** Offsets of the square brush: from −k to size − 1 − k, k = floor((size − 1) / 2). */
export function brushOffsets(size: number): number[] {
  const k = Math.floor((size - 1) / 2);
  return Array.from({ length: size }, (_, i) => i - k);
}

export interface CanvasPoint {
  x: number;
  y: number;
}

/** The points after the start on the line to the end, so that a quick stroke has no gaps. */
export function strokePoints(from: CanvasPoint, to: CanvasPoint): CanvasPoint[] {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const n = Math.max(Math.abs(dx), Math.abs(dy), 1);
  return Array.from({ length: n }, (_, i) => ({
    x: Math.round(from.x + (dx * (i + 1)) / n),
    y: Math.round(from.y + (dy * (i + 1)) / n),
  }));
}

/**
 * Replaces the connected pixels of the start pixel's exact colour inside `bounds` with
 * `value` (four neighbours). False when the start pixel already has that value.
 */
export function floodFill(pixels: SkinPixels, startX: number, startY: number, value: Rgba, bounds: Rect): boolean {
  const target = pixelAt(pixels, startX, startY);
  if (sameColour(target, value)) return false;
  const within = (x: number, y: number) =>
    x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.width && y < bounds.y + bounds.height && inside(pixels, x, y);
  const pending: [number, number][] = [[startX, startY]];
  while (pending.length > 0) {
    const [x, y] = pending.pop()!;
    if (!within(x, y) || !sameColour(pixelAt(pixels, x, y), target)) continue;
    setPixel(pixels, x, y, value);
    pending.push([x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]);
  }
  return true;
}

export const undoLimit = 50;

export interface History {
  undo: readonly SkinPixels[];
  redo: readonly SkinPixels[];
}

export const emptyHistory: History = { undo: [], redo: [] };

/** The history after a copy of `pixels` was saved before a change: at most 50 steps, no redo. */
export function recordStep(history: History, pixels: SkinPixels): History {
  return { undo: [...history.undo, copyPixels(pixels)].slice(-undoLimit), redo: [] };
}

/** Undo (or redo with `direction` 'redo'): the pixels to show and the new history, or null. */
export function stepHistory(history: History, current: SkinPixels, direction: 'undo' | 'redo'): { pixels: SkinPixels; history: History } | null {
  const from = direction === 'undo' ? history.undo : history.redo;
  if (from.length === 0) return null;
  const pixels = from[from.length - 1];
  const rest = from.slice(0, -1);
  const other = [...(direction === 'undo' ? history.redo : history.undo), current];
  return { pixels, history: direction === 'undo' ? { undo: rest, redo: other } : { undo: other, redo: rest } };
}

function fillRect(pixels: SkinPixels, x: number, y: number, width: number, height: number, value: Rgba): void {
  for (let row = y; row < y + height; row += 1) {
    for (let column = x; column < x + width; column += 1) setPixel(pixels, column, row, value);
  }
}

/** The default skin: a plain figure on a transparent 64 × 64 texture. */
export function defaultSkinPixels(): SkinPixels {
  const pixels = blankPixels(64);
  const boxes: [number, number, number, number, number, string][] = [
    [0, 0, 8, 8, 8, '#aa8569'],
    [16, 16, 8, 12, 4, '#455d70'],
    [40, 16, 4, 12, 4, '#455d70'],
    [32, 48, 4, 12, 4, '#455d70'],
    [0, 16, 4, 12, 4, '#343744'],
    [16, 48, 4, 12, 4, '#343744'],
  ];
  for (const [x, y, w, h, d, colour] of boxes) {
    const value = opaqueColour(colour);
    fillRect(pixels, x + d, y, w, d, value);
    fillRect(pixels, x + d + w, y, w, d, value);
    fillRect(pixels, x, y + d, 2 * (w + d), h, value);
  }
  const dark = opaqueColour('#3b302e');
  fillRect(pixels, 8, 8, 8, 2, dark);
  fillRect(pixels, 10, 12, 1, 1, dark);
  fillRect(pixels, 13, 12, 1, 1, dark);
  return pixels;
}

export type EditorView = '3d' | 'front' | 'back' | 'texture';

export interface PaintTarget {
  width: number;
  height: number;
  /** The texture pixel under a canvas position, or null. */
  pixelAt: (x: number, y: number) => CanvasPoint | null;
  /** The rectangle a fill started at the canvas position stays in. */
  fillBounds: (x: number, y: number) => Rect | null;
}

export interface PaintTargetOptions {
  view: EditorView;
  layer: SkinLayer;
  slim: boolean;
  format: SkinFormat;
  selection: FaceSelection;
}

/** The selected face's rectangle in the edited layer, or null when the format has none. */
export function selectedFace({ layer, slim, format, selection }: Omit<PaintTargetOptions, 'view'>): FaceRect | null {
  return faceRect(selection.part, selection.side, layer, slim, format);
}

/** The painting canvas of a view and how its positions map to the texture; null when it has none. */
export function paintTarget(options: PaintTargetOptions): PaintTarget | null {
  const { view, layer, slim, format } = options;
  if (view === 'texture') {
    const whole = { x: 0, y: 0, width: 64, height: format };
    const pixel = (x: number, y: number) => (x >= 0 && y >= 0 && x < 64 && y < format ? { x, y } : null);
    return { width: 64, height: format, pixelAt: pixel, fillBounds: (x, y) => (pixel(x, y) ? whole : null) };
  }
  if (view === '3d') {
    const rect = selectedFace(options);
    if (rect === null) return null;
    return {
      width: rect.width,
      height: rect.height,
      pixelAt: (x, y) => facePixel(rect, x, y),
      fillBounds: (x, y) => (facePixel(rect, x, y) ? rect : null),
    };
  }
  const pieces = flatLayout(view, layer, slim, format);
  return {
    width: flatWidth,
    height: flatHeight,
    pixelAt: (x, y) => {
      const found = flatPixel(pieces, x, y);
      return found ? { x: found.x, y: found.y } : null;
    },
    fillBounds: (x, y) => flatPixel(pieces, x, y)?.piece ?? null,
  };
}

/** Paints the square brush centred at a canvas position; true when any pixel was reached. */
export function paintBrush(pixels: SkinPixels, target: PaintTarget, at: CanvasPoint, size: number, value: Rgba): boolean {
  let painted = false;
  for (const dy of brushOffsets(size)) {
    for (const dx of brushOffsets(size)) {
      const pixel = target.pixelAt(at.x + dx, at.y + dy);
      if (pixel === null || !inside(pixels, pixel.x, pixel.y)) continue;
      setPixel(pixels, pixel.x, pixel.y, value);
      painted = true;
    }
  }
  return painted;
}

/** A pointer's position on a canvas element, scaled to the canvas's own pixels and rounded down. */
export function canvasPosition(
  offsetX: number,
  offsetY: number,
  element: { width: number; height: number },
  canvas: { width: number; height: number },
): CanvasPoint {
  return {
    x: Math.floor((offsetX * canvas.width) / element.width),
    y: Math.floor((offsetY * canvas.height) / element.height),
  };
}
