import { describe, expect, it } from 'vitest';
import {
  faceRect,
  facePixel,
  flatLayout,
  flatPixel,
  skinBox,
  skinParts,
  skinSides,
  type FaceRect,
  type SkinFormat,
  type SkinLayer,
  type SkinPart,
  type SkinSide,
} from './skinLayout';

const rect = (x: number, y: number, width: number, height: number, mirrored = false): FaceRect => ({ x, y, width, height, mirrored });

describe('face rectangles', () => {
  it.each<[SkinPart, SkinSide, SkinLayer, boolean, SkinFormat, FaceRect | null]>([
    ['head', 'right', 'base', false, 64, rect(0, 8, 8, 8)],
    ['head', 'front', 'base', false, 64, rect(8, 8, 8, 8)],
    ['head', 'left', 'base', false, 64, rect(16, 8, 8, 8)],
    ['head', 'back', 'base', false, 64, rect(24, 8, 8, 8)],
    ['head', 'top', 'base', false, 64, rect(8, 0, 8, 8)],
    ['head', 'bottom', 'base', false, 64, rect(16, 0, 8, 8)],
    ['head', 'front', 'overlay', false, 64, rect(40, 8, 8, 8)],
    ['body', 'front', 'base', false, 64, rect(20, 20, 8, 12)],
    ['body', 'back', 'overlay', false, 64, rect(32, 36, 8, 12)],
    ['rightArm', 'front', 'base', false, 64, rect(44, 20, 4, 12)],
    ['rightArm', 'back', 'base', false, 64, rect(52, 20, 4, 12)],
    ['rightArm', 'front', 'base', true, 64, rect(44, 20, 3, 12)],
    ['rightArm', 'left', 'base', true, 64, rect(47, 20, 4, 12)],
    ['rightArm', 'back', 'base', true, 64, rect(51, 20, 3, 12)],
    ['rightArm', 'bottom', 'base', true, 64, rect(47, 16, 3, 4)],
    ['leftArm', 'front', 'base', false, 64, rect(36, 52, 4, 12)],
    ['leftArm', 'front', 'overlay', true, 64, rect(52, 52, 3, 12)],
    ['leftLeg', 'front', 'base', false, 64, rect(20, 52, 4, 12)],
    ['leftLeg', 'front', 'overlay', false, 64, rect(4, 52, 4, 12)],
    // The older format: the left limbs are the right ones mirrored, left and right sides swapped.
    ['leftArm', 'front', 'base', false, 32, rect(44, 20, 4, 12, true)],
    ['leftArm', 'left', 'base', false, 32, rect(40, 20, 4, 12, true)],
    ['leftArm', 'right', 'base', false, 32, rect(48, 20, 4, 12, true)],
    ['leftArm', 'front', 'base', true, 32, rect(44, 20, 4, 12, true)],
    ['leftLeg', 'back', 'base', false, 32, rect(12, 20, 4, 12, true)],
    ['rightLeg', 'front', 'base', false, 32, rect(4, 20, 4, 12)],
    ['head', 'front', 'overlay', false, 32, rect(40, 8, 8, 8)],
    ['body', 'front', 'overlay', false, 32, null],
    ['leftArm', 'top', 'overlay', false, 32, null],
  ])('%s %s of the %s layer (slim %s, 64×%i)', (part, side, layer, slim, format, expected) => {
    expect(faceRect(part, side, layer, slim, format)).toEqual(expected);
  });

  it.each<[boolean, SkinFormat]>([
    [false, 64],
    [true, 64],
    [false, 32],
    [true, 32],
  ])('lie inside the texture and never overlap another face (slim %s, 64×%i)', (slim, format) => {
    const rects: [string, FaceRect][] = [];
    for (const layer of ['base', 'overlay'] as const) {
      for (const part of skinParts) {
        for (const side of skinSides) {
          const found = faceRect(part, side, layer, slim, format);
          // The mirrored limbs share their twins' rectangles on purpose.
          if (found && !found.mirrored) rects.push([`${layer} ${part} ${side}`, found]);
        }
      }
    }
    const overlaps = (a: FaceRect, b: FaceRect) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    for (const [name, found] of rects) {
      expect(found.x >= 0 && found.y >= 0 && found.x + found.width <= 64 && found.y + found.height <= format, name).toBe(true);
    }
    const clashes = rects.flatMap(([a, ra], i) => rects.slice(i + 1).filter(([, rb]) => overlaps(ra, rb)).map(([b]) => `${a} / ${b}`));
    expect(clashes).toEqual([]);
  });

  it('gives a slim 64×64 skin 3-pixel arms and a 64×32 skin 4-pixel arms', () => {
    expect(skinBox('rightArm', true, 64)).toEqual({ centre: [-5.5, -2, 0], size: [3, 12, 4] });
    expect(skinBox('leftArm', true, 64)).toEqual({ centre: [5.5, -2, 0], size: [3, 12, 4] });
    expect(skinBox('leftArm', true, 32)).toEqual({ centre: [6, -2, 0], size: [4, 12, 4] });
  });
});

describe('flat pictures', () => {
  const pieces = (view: 'front' | 'back', layer: SkinLayer, slim: boolean, format: SkinFormat) =>
    flatLayout(view, layer, slim, format).map(({ x, y, width, destX, destY, mirrored }) => [x, y, width, destX, destY, mirrored]);

  it.each<['front' | 'back', SkinLayer, boolean, SkinFormat, (number | boolean)[][]]>([
    ['front', 'base', false, 64, [[8, 8, 8, 4, 0, false], [20, 20, 8, 4, 8, false], [44, 20, 4, 0, 8, false], [36, 52, 4, 12, 8, false], [4, 20, 4, 4, 20, false], [20, 52, 4, 8, 20, false]]],
    ['front', 'overlay', true, 64, [[40, 8, 8, 4, 0, false], [20, 36, 8, 4, 8, false], [44, 36, 3, 1, 8, false], [52, 52, 3, 12, 8, false], [4, 36, 4, 4, 20, false], [4, 52, 4, 8, 20, false]]],
    ['back', 'base', true, 64, [[24, 8, 8, 4, 0, false], [32, 20, 8, 4, 8, false], [43, 52, 3, 1, 8, false], [51, 20, 3, 12, 8, false], [28, 52, 4, 4, 20, false], [12, 20, 4, 8, 20, false]]],
    ['back', 'overlay', false, 64, [[56, 8, 8, 4, 0, false], [32, 36, 8, 4, 8, false], [60, 52, 4, 0, 8, false], [52, 36, 4, 12, 8, false], [12, 52, 4, 4, 20, false], [12, 36, 4, 8, 20, false]]],
    ['front', 'base', true, 32, [[8, 8, 8, 4, 0, false], [20, 20, 8, 4, 8, false], [44, 20, 4, 0, 8, false], [44, 20, 4, 12, 8, true], [4, 20, 4, 4, 20, false], [4, 20, 4, 8, 20, true]]],
    ['back', 'base', false, 32, [[24, 8, 8, 4, 0, false], [32, 20, 8, 4, 8, false], [52, 20, 4, 0, 8, true], [52, 20, 4, 12, 8, false], [12, 20, 4, 4, 20, true], [12, 20, 4, 8, 20, false]]],
    ['front', 'overlay', false, 32, [[40, 8, 8, 4, 0, false]]],
    ['back', 'overlay', false, 32, [[56, 8, 8, 4, 0, false]]],
  ])('%s view, %s layer (slim %s, 64×%i)', (view, layer, slim, format, expected) => {
    expect(pieces(view, layer, slim, format)).toEqual(expected);
  });

  it('maps a position of a mirrored piece to its source read from the right', () => {
    const front = flatLayout('front', 'base', false, 32);
    expect(flatPixel(front, 12, 8)).toMatchObject({ x: 47, y: 20 });
    expect(flatPixel(front, 15, 19)).toMatchObject({ x: 44, y: 31 });
    expect(flatPixel(front, 0, 8)).toMatchObject({ x: 44, y: 20 });
    // The corners beside the head belong to no piece.
    expect(flatPixel(front, 0, 0)).toBeNull();
    expect(flatPixel(front, 16, 8)).toBeNull();
  });

  it('maps a face canvas one to one, flipped when mirrored', () => {
    expect(facePixel(rect(44, 20, 4, 12, true), 0, 0)).toEqual({ x: 47, y: 20 });
    expect(facePixel(rect(44, 20, 4, 12), 0, 11)).toEqual({ x: 44, y: 31 });
    expect(facePixel(rect(44, 20, 4, 12), 4, 0)).toBeNull();
  });
});
