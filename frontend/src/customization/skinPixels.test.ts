import { describe, expect, it } from 'vitest';
import {
  blankPixels,
  brushOffsets,
  canvasPosition,
  defaultSkinPixels,
  emptyHistory,
  floodFill,
  hexOf,
  opaqueColour,
  paintBrush,
  paintTarget,
  pixelAt,
  recordStep,
  setPixel,
  stepHistory,
  strokePoints,
  type History,
  type PaintTargetOptions,
  type SkinPixels,
} from './skinPixels';

const options = (patch: Partial<PaintTargetOptions>): PaintTargetOptions => ({
  view: 'texture',
  layer: 'base',
  slim: false,
  format: 64,
  selection: { part: 'head', side: 'front' },
  ...patch,
});

function filled(value: readonly [number, number, number, number], height: 32 | 64 = 64): SkinPixels {
  const pixels = blankPixels(height);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < 64; x += 1) setPixel(pixels, x, y, value);
  return pixels;
}

function changedPixels(before: SkinPixels, after: SkinPixels): [number, number][] {
  const found: [number, number][] = [];
  for (let y = 0; y < before.height; y += 1) {
    for (let x = 0; x < 64; x += 1) if (pixelAt(before, x, y).join() !== pixelAt(after, x, y).join()) found.push([x, y]);
  }
  return found;
}

const red = opaqueColour('#d74739');
const grey = opaqueColour('#455d70');

describe('colours', () => {
  it.each(['#17171c', '#ffffff', '#ff8a24', '#000000'])('%s reads back as itself', (hex) => {
    expect(hexOf(opaqueColour(hex))).toBe(hex);
  });
});

describe('brush and stroke', () => {
  it.each([
    [1, [0]],
    [2, [0, 1]],
    [3, [-1, 0, 1]],
    [4, [-1, 0, 1, 2]],
  ])('a brush of %i px covers the offsets %j', (size, expected) => {
    expect(brushOffsets(size)).toEqual(expected);
  });

  it.each([
    [{ x: 0, y: 0 }, { x: 10, y: 3 }],
    [{ x: 63, y: 0 }, { x: 0, y: 63 }],
    [{ x: 5, y: 40 }, { x: 6, y: 2 }],
  ])('a quick stroke from %j to %j leaves no gaps', (from, to) => {
    const points = strokePoints(from, to);
    expect(points.at(-1)).toEqual(to);
    expect(points).toHaveLength(Math.max(Math.abs(to.x - from.x), Math.abs(to.y - from.y)));
    [from, ...points].slice(1).forEach((point, i) => {
      const previous = i === 0 ? from : points[i - 1];
      expect(Math.abs(point.x - previous.x)).toBeLessThanOrEqual(1);
      expect(Math.abs(point.y - previous.y)).toBeLessThanOrEqual(1);
    });
  });

  it('rounds halves upward and paints the end point of a move of no length', () => {
    expect(strokePoints({ x: 0, y: 0 }, { x: 1, y: 2 })).toEqual([
      { x: 1, y: 1 },
      { x: 1, y: 2 },
    ]);
    expect(strokePoints({ x: 0, y: 0 }, { x: -1, y: -2 })).toEqual([
      { x: -0, y: -1 },
      { x: -1, y: -2 },
    ]);
    expect(strokePoints({ x: 4, y: 4 }, { x: 4, y: 4 })).toEqual([{ x: 4, y: 4 }]);
  });

  it.each<[number, { x: number; y: number }, [number, number][]]>([
    [1, { x: 5, y: 5 }, [[5, 5]]],
    [2, { x: 0, y: 0 }, [[0, 0], [1, 0], [0, 1], [1, 1]]],
    // Offsets off the canvas paint nothing.
    [3, { x: 0, y: 0 }, [[0, 0], [1, 0], [0, 1], [1, 1]]],
    [4, { x: 63, y: 63 }, [[62, 62], [63, 62], [62, 63], [63, 63]]],
  ])('a %i px brush at %j of the texture paints %j', (size, at, expected) => {
    const pixels = blankPixels();
    const before = blankPixels();
    expect(paintBrush(pixels, paintTarget(options({}))!, at, size, red)).toBe(true);
    expect(changedPixels(before, pixels).sort()).toEqual(expected.sort());
  });

  it('paints through the mirrored face of a 64×32 left arm and nothing outside a flat piece', () => {
    const pixels = blankPixels(32);
    const arm = paintTarget(options({ view: '3d', format: 32, selection: { part: 'leftArm', side: 'front' } }))!;
    expect([arm.width, arm.height]).toEqual([4, 12]);
    paintBrush(pixels, arm, { x: 0, y: 0 }, 1, red);
    expect(changedPixels(blankPixels(32), pixels)).toEqual([[47, 20]]);
    const front = paintTarget(options({ view: 'front' }))!;
    expect(paintBrush(pixels, front, { x: 0, y: 0 }, 1, red)).toBe(false);
  });

  it('has no face canvas for an overlay face a 64×32 skin lacks', () => {
    expect(paintTarget(options({ view: '3d', format: 32, layer: 'overlay', selection: { part: 'body', side: 'front' } }))).toBeNull();
    expect(paintTarget(options({ view: '3d', format: 32, layer: 'overlay', selection: { part: 'head', side: 'top' } }))).not.toBeNull();
  });

  it.each([
    [383.9, 0, 63, 0],
    [6, 6, 1, 1],
    [5.99, 383.99, 0, 63],
  ])('a pointer at %f, %f of a 384 px board is pixel %i, %i', (x, y, px, py) => {
    expect(canvasPosition(x, y, { width: 384, height: 384 }, { width: 64, height: 64 })).toEqual({ x: px, y: py });
  });
});

describe('flood fill', () => {
  it('on the front view stays in the clicked piece where the colour continues in the texture', () => {
    const pixels = filled(grey);
    const before = filled(grey);
    const front = paintTarget(options({ view: 'front' }))!;
    const texel = front.pixelAt(5, 5)!;
    expect(texel).toEqual({ x: 9, y: 13 });
    expect(floodFill(pixels, texel.x, texel.y, red, front.fillBounds(5, 5)!)).toBe(true);
    const changed = changedPixels(before, pixels);
    expect(changed).toHaveLength(64);
    expect(changed.every(([x, y]) => x >= 8 && x < 16 && y >= 8 && y < 16)).toBe(true);
  });

  it('in the 3D view stays in the selected face', () => {
    const pixels = filled(grey);
    const face = paintTarget(options({ view: '3d', selection: { part: 'body', side: 'back' } }))!;
    const texel = face.pixelAt(0, 0)!;
    floodFill(pixels, texel.x, texel.y, red, face.fillBounds(0, 0)!);
    expect(changedPixels(filled(grey), pixels)).toHaveLength(8 * 12);
  });

  it('follows four neighbours only and replaces exactly the start colour', () => {
    const pixels = blankPixels();
    // A diagonal line walls off the upper triangle for four neighbours (eight would leak through).
    for (let i = 0; i < 64; i += 1) setPixel(pixels, i, i, grey);
    const before = new Uint8ClampedArray(pixels.data);
    expect(floodFill(pixels, 1, 0, red, { x: 0, y: 0, width: 64, height: 64 })).toBe(true);
    // Everything above the diagonal, nothing on it or below it.
    expect(pixelAt(pixels, 63, 0)).toEqual(red);
    expect(pixelAt(pixels, 5, 5)).toEqual(grey);
    expect(pixelAt(pixels, 0, 1)).toEqual([0, 0, 0, 0]);
    expect(changedPixels({ ...pixels, data: before }, pixels)).toHaveLength((64 * 63) / 2);
  });

  it('does nothing when the start pixel already has the colour', () => {
    const pixels = filled(red);
    expect(floodFill(pixels, 3, 3, red, { x: 0, y: 0, width: 64, height: 64 })).toBe(false);
  });
});

describe('undo and redo', () => {
  const marked = (mark: number) => {
    const pixels = blankPixels();
    pixels.data[0] = mark;
    return pixels;
  };

  it('keeps at most 50 steps: the 51st stroke drops the oldest', () => {
    let history: History = emptyHistory;
    for (let mark = 0; mark <= 50; mark += 1) history = recordStep(history, marked(mark));
    expect(history.undo).toHaveLength(50);
    expect(history.undo[0].data[0]).toBe(1);
    expect(history.undo[49].data[0]).toBe(50);
  });

  it('moves the current pixels between the stacks, and a new step clears the redo stack', () => {
    let history = recordStep(emptyHistory, marked(1));
    const undone = stepHistory(history, marked(2), 'undo')!;
    expect(undone.pixels.data[0]).toBe(1);
    expect([undone.history.undo.length, undone.history.redo.length]).toEqual([0, 1]);
    expect(stepHistory(undone.history, undone.pixels, 'undo')).toBeNull();
    const redone = stepHistory(undone.history, undone.pixels, 'redo')!;
    expect(redone.pixels.data[0]).toBe(2);
    expect(redone.history.undo[0].data[0]).toBe(1);
    history = recordStep(undone.history, undone.pixels);
    expect(history.redo).toEqual([]);
  });

  it('saves a copy, so later painting does not change an undo step', () => {
    const pixels = marked(7);
    const history = recordStep(emptyHistory, pixels);
    pixels.data[0] = 9;
    expect(history.undo[0].data[0]).toBe(7);
  });
});

describe('default skin', () => {
  it.each<[number, number, string | null]>([
    [0, 0, null],
    [8, 0, '#aa8569'],
    [12, 12, '#aa8569'],
    [8, 8, '#3b302e'],
    [10, 12, '#3b302e'],
    [13, 12, '#3b302e'],
    [20, 20, '#455d70'],
    [44, 20, '#455d70'],
    [36, 52, '#455d70'],
    [4, 20, '#343744'],
    [20, 52, '#343744'],
    [40, 8, null],
    [56, 20, null],
  ])('pixel %i, %i is %s', (x, y, colour) => {
    const pixel = pixelAt(defaultSkinPixels(), x, y);
    if (colour === null) expect(pixel[3]).toBe(0);
    else expect(pixel).toEqual(opaqueColour(colour));
  });
});
