// The geometry of the turnable 3D model: rotation, projection without perspective,
// the faces to draw in painter's order with their light, and picking a face under a
// point of the canvas.

import {
  faceRect,
  sideNormals,
  skinBox,
  skinParts,
  skinSides,
  type FaceRect,
  type SkinFormat,
  type SkinLayer,
  type SkinPart,
  type SkinSide,
  type Vector,
} from '../shared/skinLayout';

export const modelCanvasWidth = 320;
export const modelCanvasHeight = 340;
const scale = 8.6;
const centreX = 160;
const centreY = 170;

export interface Point {
  x: number;
  y: number;
}

export interface Angles {
  /** Degrees around the vertical axis. */
  yaw: number;
  /** Degrees around the horizontal axis. */
  pitch: number;
}

export interface FaceSelection {
  part: SkinPart;
  side: SkinSide;
}

const radians = (degrees: number) => (degrees * Math.PI) / 180;

/** The point turned by the yaw, then tilted by the pitch. */
export function rotate([x, y, z]: Vector, { yaw, pitch }: Angles): Vector {
  const t = radians(yaw);
  const p = radians(pitch);
  const x1 = Math.cos(t) * x + Math.sin(t) * z;
  const z1 = -Math.sin(t) * x + Math.cos(t) * z;
  const y2 = Math.cos(p) * y + Math.sin(p) * z1;
  const z2 = -Math.sin(p) * y + Math.cos(p) * z1;
  return [x1, y2, z2];
}

export function project([x, y]: Vector): Point {
  return { x: centreX + scale * x, y: centreY + scale * y };
}

/** Corners of a side from outside: top-left, top-right, bottom-right, bottom-left. */
function sideCorners(side: SkinSide, c: number, l: number, n: number): Vector[] {
  switch (side) {
    case 'front':
      return [[-c, -l, n], [c, -l, n], [c, l, n], [-c, l, n]];
    case 'back':
      return [[c, -l, -n], [-c, -l, -n], [-c, l, -n], [c, l, -n]];
    case 'right':
      return [[-c, -l, -n], [-c, -l, n], [-c, l, n], [-c, l, -n]];
    case 'left':
      return [[c, -l, n], [c, -l, -n], [c, l, -n], [c, l, n]];
    case 'top':
      return [[-c, -l, -n], [c, -l, -n], [c, -l, n], [-c, -l, n]];
    case 'bottom':
      return [[-c, l, n], [c, l, n], [c, l, -n], [-c, l, -n]];
  }
}

const lights: Readonly<Record<SkinSide, number>> = { top: 1, front: 0.98, bottom: 0.66, right: 0.83, left: 0.83, back: 0.83 };

export interface ModelFace {
  part: SkinPart;
  side: SkinSide;
  layer: SkinLayer;
  rect: FaceRect;
  /** Screen corners: top-left, top-right, bottom-right, bottom-left. */
  corners: [Point, Point, Point, Point];
  depth: number;
  light: number;
}

export interface ModelOptions {
  slim: boolean;
  format: SkinFormat;
  /** Overlay faces are drawn too (the overlay is shown, or it is the edited layer). */
  overlay: boolean;
  angles: Angles;
}

/** The faces facing the viewer, farthest first: the order they are drawn in. */
export function modelFaces({ slim, format, overlay, angles }: ModelOptions): ModelFace[] {
  const faces: ModelFace[] = [];
  const layers: SkinLayer[] = overlay ? ['base', 'overlay'] : ['base'];
  for (const part of skinParts) {
    const { centre, size } = skinBox(part, slim, format);
    for (const layer of layers) {
      const grow = layer === 'base' ? 0 : part === 'head' ? 0.45 : 0.23;
      const [c, l, n] = size.map((extent) => extent / 2 + grow);
      for (const side of skinSides) {
        const rect = faceRect(part, side, layer, slim, format);
        if (rect === null) continue;
        if (rotate(sideNormals[side], angles)[2] < 0.001) continue;
        const turned = sideCorners(side, c, l, n).map(([x, y, z]) => rotate([x + centre[0], y + centre[1], z + centre[2]], angles));
        const depth = turned.reduce((sum, corner) => sum + corner[2], 0) / 4;
        const corners = turned.map(project) as ModelFace['corners'];
        faces.push({ part, side, layer, rect, corners, depth, light: lights[side] });
      }
    }
  }
  // A stable sort: faces of equal depth keep the order above.
  return faces.sort((a, b) => a.depth - b.depth);
}

/** Whether the point lies in the parallelogram spanned at corner 0 by corners 1 and 3. */
export function hitsFace(face: Pick<ModelFace, 'corners'>, point: Point): boolean {
  const [c0, c1, , c3] = face.corners;
  const ex = { x: c1.x - c0.x, y: c1.y - c0.y };
  const ey = { x: c3.x - c0.x, y: c3.y - c0.y };
  const det = ex.x * ey.y - ex.y * ey.x;
  if (Math.abs(det) < 0.001) return false;
  const dx = point.x - c0.x;
  const dy = point.y - c0.y;
  const s = (dx * ey.y - dy * ey.x) / det;
  const t = (ex.x * dy - ex.y * dx) / det;
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

/** The base face drawn last under the point, or null. Overlay faces are never picked. */
export function pickFace(faces: readonly ModelFace[], point: Point): FaceSelection | null {
  for (let i = faces.length - 1; i >= 0; i -= 1) {
    const face = faces[i];
    if (face.layer === 'overlay') continue;
    if (hitsFace(face, point)) return { part: face.part, side: face.side };
  }
  return null;
}

/** The canvas transform that maps the face's texture rectangle onto its screen corners. */
export function faceTransform(face: ModelFace): [number, number, number, number, number, number] {
  const [c0, c1, , c3] = face.corners;
  const { width, height } = face.rect;
  return [(c1.x - c0.x) / width, (c1.y - c0.y) / width, (c3.x - c0.x) / height, (c3.y - c0.y) / height, c0.x, c0.y];
}
