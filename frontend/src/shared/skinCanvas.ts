// Skin pictures on canvases: a PNG decoded to its pixels, pixels encoded back to PNG,
// the texture as a drawable canvas, and the flat front and back pictures. Pixel art:
// image smoothing is always off.

import { decodeBase64, skinPngHeight } from '../shell/activeSkin';
import type { SkinData } from '../shell/records';
import { flatHeight, flatLayout, flatWidth, type FlatView, type SkinFormat } from './skinLayout';
import { translate } from './translate';

export interface TexturePixels {
  width: number;
  height: SkinFormat;
  data: Uint8ClampedArray;
}

export function context2d(canvas: HTMLCanvasElement | OffscreenCanvas): CanvasRenderingContext2D {
  const context = canvas.getContext('2d') as CanvasRenderingContext2D | null;
  if (context === null) throw new Error(translate('Nie można wyświetlić skina.'));
  context.imageSmoothingEnabled = false;
  return context;
}

function makeCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** The pixels of a stored skin's PNG; rejects with `refusal` when the bytes break the skin rule. */
export async function decodeSkin(png: string, refusal: string): Promise<TexturePixels> {
  const bytes = decodeBase64(png);
  const height = bytes === null ? null : skinPngHeight(bytes);
  if (bytes === null || height === null) throw new Error(refusal);
  const image = await createImageBitmap(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
  try {
    const canvas = makeCanvas(64, image.height);
    const context = context2d(canvas);
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, 64, image.height).data;
    return { width: 64, height: image.height === 32 ? 32 : 64, data };
  } finally {
    image.close();
  }
}

/** The pixels on a canvas of their size. */
export function textureCanvas(pixels: TexturePixels, light = 1): HTMLCanvasElement {
  const canvas = makeCanvas(pixels.width, pixels.height);
  const data = new Uint8ClampedArray(pixels.data);
  if (light !== 1) {
    for (let at = 0; at < data.length; at += 4) {
      data[at] *= light;
      data[at + 1] *= light;
      data[at + 2] *= light;
    }
  }
  context2d(canvas).putImageData(new ImageData(data, pixels.width, pixels.height), 0, 0);
  return canvas;
}

/** The pixels as a skin: Base64 PNG and the arm model (slim only for a 64 × 64 texture). */
export function encodeSkin(pixels: TexturePixels, slim: boolean): SkinData {
  const url = textureCanvas(pixels).toDataURL('image/png');
  return { png: url.slice(url.indexOf(',') + 1), slim: slim && pixels.height === 64 };
}

/** Draws the flat 16 × 32 picture: the base pieces, then the overlay pieces when asked. */
export function drawFlatPicture(
  canvas: HTMLCanvasElement,
  texture: CanvasImageSource,
  format: SkinFormat,
  view: FlatView,
  slim: boolean,
  overlay: boolean,
): void {
  const context = context2d(canvas);
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, flatWidth, flatHeight);
  const layers = overlay ? (['base', 'overlay'] as const) : (['base'] as const);
  for (const layer of layers) {
    for (const piece of flatLayout(view, layer, slim, format)) {
      context.save();
      if (piece.mirrored) {
        context.translate(piece.destX + piece.width, piece.destY);
        context.scale(-1, 1);
      } else {
        context.translate(piece.destX, piece.destY);
      }
      context.drawImage(texture, piece.x, piece.y, piece.width, piece.height, 0, 0, piece.width, piece.height);
      context.restore();
    }
  }
}
