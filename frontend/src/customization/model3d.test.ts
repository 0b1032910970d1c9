import { describe, expect, it } from 'vitest';
import { faceTransform, hitsFace, modelFaces, pickFace, project, rotate, type Angles } from './model3d';

const straight: Angles = { yaw: 0, pitch: 0 };
const close = (values: readonly number[], expected: readonly number[]) =>
  values.forEach((value, i) => expect(value).toBeCloseTo(expected[i], 9));

describe('rotation and projection', () => {
  it.each<[Angles, [number, number, number], [number, number, number]]>([
    [straight, [1, 2, 3], [1, 2, 3]],
    [{ yaw: 90, pitch: 0 }, [1, 0, 0], [0, 0, -1]],
    [{ yaw: 90, pitch: 0 }, [0, 0, 1], [1, 0, 0]],
    [{ yaw: 0, pitch: 90 }, [0, 1, 0], [0, 0, -1]],
    [{ yaw: 180, pitch: 0 }, [0, 0, 1], [0, 0, -1]],
  ])('at %j turns %j into %j', (angles, point, expected) => {
    close(rotate(point, angles), expected);
  });

  it('projects without perspective around the canvas centre', () => {
    expect(project([0, 0, 5])).toEqual({ x: 160, y: 170 });
    const point = project([1, -12, 0]);
    expect(point.x).toBeCloseTo(168.6);
    expect(point.y).toBeCloseTo(66.8);
  });
});

describe('faces of the model', () => {
  const sides = (angles: Angles, overlay = false, format: 64 | 32 = 64) =>
    new Set(modelFaces({ slim: false, format, overlay, angles }).map((face) => face.side));

  it.each<[Angles, string[]]>([
    [straight, ['front']],
    [{ yaw: 180, pitch: 0 }, ['back']],
    [{ yaw: -22, pitch: 12 }, ['front', 'left', 'top']],
    [{ yaw: 30, pitch: -40 }, ['front', 'right', 'bottom']],
  ])('at %j only the sides facing the viewer are drawn: %j', (angles, expected) => {
    expect([...sides(angles)].sort()).toEqual(expected.sort());
  });

  it('draws farthest first, with the light of each side', () => {
    const faces = modelFaces({ slim: false, format: 64, overlay: true, angles: { yaw: -22, pitch: 12 } });
    expect(faces.map((face) => face.depth)).toEqual([...faces.map((face) => face.depth)].sort((a, b) => a - b));
    const light = Object.fromEntries(faces.map((face) => [face.side, face.light]));
    expect(light).toEqual({ front: 0.98, left: 0.83, top: 1 });
    // An overlay face lies in front of its base face.
    const headFront = faces.filter((face) => face.part === 'head' && face.side === 'front');
    expect(headFront.map((face) => face.layer)).toEqual(['base', 'overlay']);
  });

  it('has overlay faces only for the head in a 64×32 skin, and none when the overlay is off', () => {
    const older = modelFaces({ slim: false, format: 32, overlay: true, angles: straight });
    expect(older.filter((face) => face.layer === 'overlay').map((face) => face.part)).toEqual(['head']);
    expect(modelFaces({ slim: false, format: 64, overlay: false, angles: straight }).every((face) => face.layer === 'base')).toBe(true);
    expect(modelFaces({ slim: false, format: 64, overlay: true, angles: straight })).toHaveLength(12);
  });

  it('enlarges the head overlay by 0.45 and the other overlays by 0.23 on each side', () => {
    const faces = modelFaces({ slim: false, format: 64, overlay: true, angles: straight });
    const width = (part: string, layer: string) => {
      const face = faces.find((f) => f.part === part && f.layer === layer)!;
      return (face.corners[1].x - face.corners[0].x) / 8.6;
    };
    expect(width('head', 'overlay')).toBeCloseTo(8.9);
    expect(width('body', 'overlay')).toBeCloseTo(8.46);
    expect(width('body', 'base')).toBeCloseTo(8);
  });

  it('gives a slim skin 3-pixel arms in the model', () => {
    const arm = modelFaces({ slim: true, format: 64, overlay: false, angles: straight }).find((face) => face.part === 'rightArm')!;
    expect((arm.corners[1].x - arm.corners[0].x) / 8.6).toBeCloseTo(3);
    expect(arm.corners[0].x).toBeCloseTo(160 - 7 * 8.6);
  });

  it('maps the texture rectangle onto the face corners', () => {
    const face = modelFaces({ slim: false, format: 64, overlay: false, angles: { yaw: -22, pitch: 12 } }).find(
      (f) => f.part === 'body' && f.side === 'left',
    )!;
    const [a, b, c, d, e, f] = faceTransform(face);
    const apply = (x: number, y: number) => ({ x: a * x + c * y + e, y: b * x + d * y + f });
    const { width, height } = face.rect;
    close([apply(0, 0).x, apply(0, 0).y], [face.corners[0].x, face.corners[0].y]);
    close([apply(width, 0).x, apply(width, 0).y], [face.corners[1].x, face.corners[1].y]);
    close([apply(width, height).x, apply(width, height).y], [face.corners[2].x, face.corners[2].y]);
    close([apply(0, height).x, apply(0, height).y], [face.corners[3].x, face.corners[3].y]);
  });
});

describe('picking', () => {
  const faces = modelFaces({ slim: false, format: 64, overlay: true, angles: straight });

  it.each([
    [{ x: 160, y: 66.8 }, { part: 'head', side: 'front' }],
    [{ x: 160, y: 160 }, { part: 'body', side: 'front' }],
    [{ x: 160 - 6 * 8.6, y: 150 }, { part: 'rightArm', side: 'front' }],
    [{ x: 160 + 2 * 8.6, y: 260 }, { part: 'leftLeg', side: 'front' }],
    [{ x: 5, y: 5 }, null],
  ])('a click at %j selects %j, the base face under any overlay', (point, expected) => {
    expect(pickFace(faces, point)).toEqual(expected);
  });

  it('turned round, selects the back of the head', () => {
    const turned = modelFaces({ slim: false, format: 64, overlay: false, angles: { yaw: 180, pitch: 0 } });
    expect(pickFace(turned, { x: 160, y: 66.8 })).toEqual({ part: 'head', side: 'back' });
  });

  it('misses a face whose corners lie on one line', () => {
    const corners = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 20, y: 0 }, { x: 5, y: 0 }] as const;
    expect(hitsFace({ corners: [...corners] }, { x: 3, y: 0 })).toBe(false);
  });
});
