// The turnable model of the skin: faces drawn farthest first with their texture
// rectangles, shaded by side, the selected face outlined; a click selects a base face.

import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { context2d, textureCanvas, type TexturePixels } from '../shared/skinCanvas';
import type { SkinLayer } from '../shared/skinLayout';
import { translate } from '../shared/translate';
import {
  faceTransform,
  modelCanvasHeight,
  modelCanvasWidth,
  modelFaces,
  pickFace,
  type Angles,
  type FaceSelection,
  type ModelFace,
} from './model3d';

export interface SkinModel3DProps {
  texture: TexturePixels;
  slim: boolean;
  showOverlay: boolean;
  editedLayer: SkinLayer;
  selection: FaceSelection;
  onSelect: (selection: FaceSelection) => void;
}

const startAngles: Angles = { yaw: -22, pitch: 12 };
const outline = '#f5ae62';

function drawModel(
  canvas: HTMLCanvasElement,
  faces: readonly ModelFace[],
  shaded: Map<number, HTMLCanvasElement>,
  editedLayer: SkinLayer,
  selection: FaceSelection,
) {
  const context = context2d(canvas);
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, modelCanvasWidth, modelCanvasHeight);
  for (const face of faces) {
    const { x, y, width, height, mirrored } = face.rect;
    context.setTransform(...faceTransform(face));
    if (mirrored) context.transform(-1, 0, 0, 1, width, 0);
    context.drawImage(shaded.get(face.light)!, x, y, width, height, 0, 0, width, height);
  }
  context.setTransform(1, 0, 0, 1, 0, 0);
  const selected = faces.find(
    (face) => face.layer === editedLayer && face.part === selection.part && face.side === selection.side,
  );
  if (selected) {
    context.beginPath();
    selected.corners.forEach((corner, index) => (index === 0 ? context.moveTo(corner.x, corner.y) : context.lineTo(corner.x, corner.y)));
    context.closePath();
    context.lineWidth = 1.5;
    context.strokeStyle = outline;
    context.stroke();
  }
}

export function SkinModel3D({ texture, slim, showOverlay, editedLayer, selection, onSelect }: SkinModel3DProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [angles, setAngles] = useState<Angles>(startAngles);
  const format = texture.height;
  const faces = useMemo(
    () => modelFaces({ slim, format, overlay: showOverlay || editedLayer === 'overlay', angles }),
    [slim, format, showOverlay, editedLayer, angles],
  );

  useEffect(() => {
    if (canvas.current === null) return;
    try {
      const shaded = new Map([1, 0.98, 0.83, 0.66].map((light) => [light, textureCanvas(texture, light)] as const));
      drawModel(canvas.current, faces, shaded, editedLayer, { part: selection.part, side: selection.side });
    } catch {
      // Without a drawing context the model stays empty; the painting canvas still works.
    }
  }, [texture, faces, editedLayer, selection.part, selection.side]);

  const click = (event: MouseEvent<HTMLCanvasElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const point = {
      x: ((event.clientX - box.left) * modelCanvasWidth) / box.width,
      y: ((event.clientY - box.top) * modelCanvasHeight) / box.height,
    };
    const hit = pickFace(faces, point);
    if (hit) onSelect(hit);
  };

  return (
    <div className="skin-model">
      <canvas
        ref={canvas}
        className="skin-model-canvas pixel-art"
        width={modelCanvasWidth}
        height={modelCanvasHeight}
        aria-label={translate('Obracany przestrzenny model skina. Kliknij ścianę, aby wybrać ją do edycji.')}
        onClick={click}
      />
      <div className="skin-model-controls">
        <label>
          <span>{translate('Obrót')}</span>
          <input
            type="range"
            min={-180}
            max={180}
            value={angles.yaw}
            aria-label={translate('Obrót modelu')}
            onChange={(event) => setAngles({ ...angles, yaw: Number(event.currentTarget.value) })}
          />
        </label>
        <label>
          <span>{translate('Pochylenie')}</span>
          <input
            type="range"
            min={-75}
            max={75}
            value={angles.pitch}
            aria-label={translate('Pochylenie modelu')}
            onChange={(event) => setAngles({ ...angles, pitch: Number(event.currentTarget.value) })}
          />
        </label>
        <button type="button" className="ghost small" onClick={() => setAngles({ yaw: 0, pitch: 0 })}>
          {translate('Na wprost')}
        </button>
      </div>
    </div>
  );
}
