// Skin textures for the page tests, built at run time: an RGBA PNG of 64 × 64 or 64 × 32
// in which every face of the model has a colour of its own.

import { deflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

/** A PNG of `width` × `height` RGBA pixels (`pixel(x, y)` gives [r, g, b, a]). */
export function encodePng(width, height, pixel) {
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 4);
    for (let x = 0; x < width; x += 1) Buffer.from(pixel(x, y)).copy(row, 1 + x * 4);
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Colours of the front faces, by part, and of the back of the head. */
export const faceColours = {
  head: [220, 40, 40, 255],
  headBack: [120, 20, 20, 255],
  body: [40, 180, 60, 255],
  rightArm: [40, 80, 220, 255],
  leftArm: [230, 210, 40, 255],
  rightLeg: [200, 40, 200, 255],
  leftLeg: [40, 200, 200, 255],
  headOverlay: [250, 250, 250, 255],
  other: [90, 90, 90, 255],
};

const inRect = (x, y, [rx, ry, w, h]) => x >= rx && y >= ry && x < rx + w && y < ry + h;

/**
 * A 64 × 64 skin: front faces coloured by part, the back of the head darker, the rest of
 * each base box grey, and a white band on the head overlay's front (its top two rows).
 */
export function partsSkin() {
  const c = faceColours;
  const fronts = [
    [[8, 8, 8, 8], c.head],
    [[24, 8, 8, 8], c.headBack],
    [[20, 20, 8, 12], c.body],
    [[44, 20, 4, 12], c.rightArm],
    [[36, 52, 4, 12], c.leftArm],
    [[4, 20, 4, 12], c.rightLeg],
    [[20, 52, 4, 12], c.leftLeg],
    [[40, 8, 8, 2], c.headOverlay],
  ];
  const boxes = [[0, 0, 32, 16], [16, 16, 24, 16], [40, 16, 16, 16], [32, 48, 16, 16], [0, 16, 16, 16], [16, 48, 16, 16]];
  return encodePng(64, 64, (x, y) => {
    const front = fronts.find(([rect]) => inRect(x, y, rect));
    if (front) return front[1];
    return boxes.some((rect) => inRect(x, y, rect)) ? c.other : [0, 0, 0, 0];
  });
}

/** A 64 × 32 skin whose right arm's front is blue on its left two columns and yellow on the right two. */
export function olderSkin() {
  const c = faceColours;
  return encodePng(64, 32, (x, y) => {
    if (inRect(x, y, [44, 20, 2, 12])) return c.rightArm;
    if (inRect(x, y, [46, 20, 2, 12])) return c.leftArm;
    if (inRect(x, y, [8, 8, 8, 8])) return c.head;
    if (inRect(x, y, [20, 20, 8, 12])) return c.body;
    if (inRect(x, y, [4, 20, 4, 12])) return c.rightLeg;
    return y >= 16 || x < 32 ? c.other : [0, 0, 0, 0];
  });
}
