// Where the player model lies in a skin texture: the six boxes, the texture rectangle
// of every face in both layers and both texture formats, and the flat 16 × 32 front and
// back pictures. Units are texture pixels; x runs to the viewer's right, y downward and
// z toward the viewer, so the model's right side is at negative x.

import { translate } from './translate';

export type SkinPart = 'head' | 'body' | 'rightArm' | 'leftArm' | 'rightLeg' | 'leftLeg';
export type SkinSide = 'front' | 'back' | 'right' | 'left' | 'top' | 'bottom';
export type SkinLayer = 'base' | 'overlay';
/** The texture's height: 64, or 32 for the older format. */
export type SkinFormat = 64 | 32;

export const skinParts: readonly SkinPart[] = ['head', 'body', 'rightArm', 'leftArm', 'rightLeg', 'leftLeg'];
export const skinSides: readonly SkinSide[] = ['front', 'back', 'right', 'left', 'top', 'bottom'];

export const partLabels: Readonly<Record<SkinPart, string>> = {
  head: translate('Głowa'),
  body: translate('Tułów'),
  rightArm: translate('Prawa ręka'),
  leftArm: translate('Lewa ręka'),
  rightLeg: translate('Prawa noga'),
  leftLeg: translate('Lewa noga'),
};

export const sideLabels: Readonly<Record<SkinSide, string>> = {
  front: translate('Przód'),
  back: translate('Tył'),
  right: translate('Prawy bok'),
  left: translate('Lewy bok'),
  top: translate('Góra'),
  bottom: translate('Dół'),
};

export type Vector = readonly [number, number, number];

export const sideNormals: Readonly<Record<SkinSide, Vector>> = {
  front: [0, 0, 1],
  back: [0, 0, -1],
  right: [-1, 0, 0],
  left: [1, 0, 0],
  top: [0, -1, 0],
  bottom: [0, 1, 0],
};

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface FaceRect extends Rect {
  /** The face is drawn flipped horizontally (the mirrored limbs of a 64 × 32 skin). */
  mirrored: boolean;
}

export interface SkinBox {
  centre: Vector;
  size: Vector;
}

/** The arm width: 3 for a slim 64 × 64 skin, otherwise 4. */
export function armWidth(slim: boolean, format: SkinFormat): number {
  return slim && format === 64 ? 3 : 4;
}

export function skinBox(part: SkinPart, slim: boolean, format: SkinFormat): SkinBox {
  const a = armWidth(slim, format);
  switch (part) {
    case 'head':
      return { centre: [0, -12, 0], size: [8, 8, 8] };
    case 'body':
      return { centre: [0, -2, 0], size: [8, 12, 4] };
    case 'rightArm':
      return { centre: [-4 - a / 2, -2, 0], size: [a, 12, 4] };
    case 'leftArm':
      return { centre: [4 + a / 2, -2, 0], size: [a, 12, 4] };
    case 'rightLeg':
      return { centre: [-2, 10, 0], size: [4, 12, 4] };
    case 'leftLeg':
      return { centre: [2, 10, 0], size: [4, 12, 4] };
  }
}

interface Origin {
  u: number;
  v: number;
  mirrored: boolean;
}

const baseOrigins: Readonly<Record<SkinPart, readonly [number, number]>> = {
  head: [0, 0],
  body: [16, 16],
  rightArm: [40, 16],
  leftArm: [32, 48],
  rightLeg: [0, 16],
  leftLeg: [16, 48],
};

const overlayOrigins: Readonly<Record<SkinPart, readonly [number, number]>> = {
  head: [32, 0],
  body: [16, 32],
  rightArm: [40, 32],
  leftArm: [48, 48],
  rightLeg: [0, 32],
  leftLeg: [0, 48],
};

/** The left limbs of a 64 × 32 skin reuse the right ones, mirrored. */
const olderFormatTwins: Partial<Record<SkinPart, SkinPart>> = { leftArm: 'rightArm', leftLeg: 'rightLeg' };

function textureOrigin(part: SkinPart, layer: SkinLayer, format: SkinFormat): Origin | null {
  if (layer === 'overlay') {
    if (format === 32 && part !== 'head') return null;
    const [u, v] = overlayOrigins[part];
    return { u, v, mirrored: false };
  }
  const twin = format === 32 ? olderFormatTwins[part] : undefined;
  const [u, v] = baseOrigins[twin ?? part];
  return { u, v, mirrored: twin !== undefined };
}

function sideRect(side: SkinSide, u: number, v: number, [w, h, d]: Vector): Rect {
  switch (side) {
    case 'right':
      return { x: u, y: v + d, width: d, height: h };
    case 'front':
      return { x: u + d, y: v + d, width: w, height: h };
    case 'left':
      return { x: u + d + w, y: v + d, width: d, height: h };
    case 'back':
      return { x: u + 2 * d + w, y: v + d, width: w, height: h };
    case 'top':
      return { x: u + d, y: v, width: w, height: d };
    case 'bottom':
      return { x: u + d + w, y: v, width: w, height: d };
  }
}

/** The texture rectangle of one face, or null for an overlay face a 64 × 32 skin lacks. */
export function faceRect(part: SkinPart, side: SkinSide, layer: SkinLayer, slim: boolean, format: SkinFormat): FaceRect | null {
  const origin = textureOrigin(part, layer, format);
  if (origin === null) return null;
  const size = skinBox(part, slim, format).size;
  // A mirrored limb shows its twin's right side on its left and the other way round.
  const sourceSide = origin.mirrored && side === 'left' ? 'right' : origin.mirrored && side === 'right' ? 'left' : side;
  return { ...sideRect(sourceSide, origin.u, origin.v, size), mirrored: origin.mirrored };
}

export type FlatView = 'front' | 'back';

/** One piece of a flat picture: a texture rectangle and where it goes on the 16 × 32 picture. */
export interface FlatPiece extends FaceRect {
  destX: number;
  destY: number;
}

export const flatWidth = 16;
export const flatHeight = 32;

/** The pieces of the flat front or back picture of one layer. */
export function flatLayout(view: FlatView, layer: SkinLayer, slim: boolean, format: SkinFormat): FlatPiece[] {
  const a = armWidth(slim, format);
  const piece = (x: number, y: number, width: number, height: number, destX: number, destY: number, mirrored = false): FlatPiece => ({
    x,
    y,
    width,
    height,
    destX,
    destY,
    mirrored,
  });
  const overlay = layer === 'overlay';
  if (view === 'front') {
    const head = overlay ? piece(40, 8, 8, 8, 4, 0) : piece(8, 8, 8, 8, 4, 0);
    if (overlay && format === 32) return [head];
    if (overlay) {
      return [head, piece(20, 36, 8, 12, 4, 8), piece(44, 36, a, 12, 4 - a, 8), piece(52, 52, a, 12, 12, 8), piece(4, 36, 4, 12, 4, 20), piece(4, 52, 4, 12, 8, 20)];
    }
    const leftArm = format === 32 ? piece(44, 20, a, 12, 12, 8, true) : piece(36, 52, a, 12, 12, 8);
    const leftLeg = format === 32 ? piece(4, 20, 4, 12, 8, 20, true) : piece(20, 52, 4, 12, 8, 20);
    return [head, piece(20, 20, 8, 12, 4, 8), piece(44, 20, a, 12, 4 - a, 8), leftArm, piece(4, 20, 4, 12, 4, 20), leftLeg];
  }
  const head = overlay ? piece(56, 8, 8, 8, 4, 0) : piece(24, 8, 8, 8, 4, 0);
  if (overlay && format === 32) return [head];
  if (overlay) {
    return [head, piece(32, 36, 8, 12, 4, 8), piece(56 + a, 52, a, 12, 4 - a, 8), piece(48 + a, 36, a, 12, 12, 8), piece(12, 52, 4, 12, 4, 20), piece(12, 36, 4, 12, 8, 20)];
  }
  const leftArm = format === 32 ? piece(52, 20, a, 12, 4 - a, 8, true) : piece(40 + a, 52, a, 12, 4 - a, 8);
  const leftLeg = format === 32 ? piece(12, 20, 4, 12, 4, 20, true) : piece(28, 52, 4, 12, 4, 20);
  return [head, piece(32, 20, 8, 12, 4, 8), leftArm, piece(48 + a, 20, a, 12, 12, 8), leftLeg, piece(12, 20, 4, 12, 8, 20)];
}

/** The texture pixel under a position of a flat picture, with the piece that holds it. */
export function flatPixel(pieces: readonly FlatPiece[], x: number, y: number): { x: number; y: number; piece: FlatPiece } | null {
  for (const piece of pieces) {
    const dx = x - piece.destX;
    const dy = y - piece.destY;
    if (dx < 0 || dy < 0 || dx >= piece.width || dy >= piece.height) continue;
    return { x: piece.mirrored ? piece.x + piece.width - 1 - dx : piece.x + dx, y: piece.y + dy, piece };
  }
  return null;
}

/** The texture pixel under a position of a face's painting canvas (the face one to one). */
export function facePixel(rect: FaceRect, x: number, y: number): { x: number; y: number } | null {
  if (x < 0 || y < 0 || x >= rect.width || y >= rect.height) return null;
  return { x: rect.mirrored ? rect.x + rect.width - 1 - x : rect.x + x, y: rect.y + y };
}
