// The page's home-screen icons, drawn here at the sizes phones ask for: a yellow bus from the side on
// the game's dark ground, its windows, door and wheels, with room round it for a launcher's round or
// rounded mask. Written as PNG files with node's own zlib at build time; no picture is kept in the repo.
//
//   node web/icons.mjs OUT_FOLDER
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

export const sizes = [48, 72, 96, 144, 180, 192, 512];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}
// RGBA pixels, rows top down, as an 8-bit RGBA PNG.
export function encodePng(width, height, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits a channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    rows[y * (width * 4 + 1)] = 0;  // no filter
    pixels.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// Shapes on a unit square (0..1 both ways, y down), each covering a pixel by its share of 4x4 samples.
const box = (x0, y0, w, h, r = 0) => (px, py) => {
  if (px < x0 || px > x0 + w || py < y0 || py > y0 + h) return false;
  // Past the straight edges, the corners are quarter circles of radius r.
  const qx = Math.max(x0 + r - px, 0, px - (x0 + w - r)), qy = Math.max(y0 + r - py, 0, py - (y0 + h - r));
  return qx * qx + qy * qy <= r * r;
};
const disc = (cx, cy, r) => (px, py) => (px - cx) ** 2 + (py - cy) ** 2 <= r * r;

// The picture, back to front: [shape, [r, g, b]].
const layers = [
  [box(0, 0, 1, 1), [16, 24, 32]],
  [box(0.12, 0.3, 0.76, 0.4, 0.07), [252, 196, 32]],   // the body
  [box(0.12, 0.56, 0.76, 0.05), [200, 60, 40]],        // its stripe
  ...[0.17, 0.32, 0.47].map((x) => [box(x, 0.36, 0.12, 0.13, 0.02), [150, 210, 240]]),  // windows
  [box(0.66, 0.36, 0.14, 0.28, 0.02), [120, 180, 215]],  // the door
  ...[0.28, 0.68].flatMap((x) => [[disc(x, 0.71, 0.085), [30, 30, 34]], [disc(x, 0.71, 0.035), [190, 190, 196]]]),
];

export function drawIcon(size) {
  const pixels = Buffer.alloc(size * size * 4);
  const samples = 4;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const px = (x + (sx + 0.5) / samples) / size, py = (y + (sy + 0.5) / samples) / size;
          let colour = layers[0][1];
          for (const [inside, c] of layers) if (inside(px, py)) colour = c;
          for (let c = 0; c < 3; c++) sum[c] += colour[c];
        }
      }
      const i = (y * size + x) * 4;
      for (let c = 0; c < 3; c++) pixels[i + c] = Math.round(sum[c] / (samples * samples));
      pixels[i + 3] = 255;
    }
  }
  return encodePng(size, size, pixels);
}

export const iconName = (size) => `icon-${size}.png`;

if (import.meta.url === `file://${process.argv[1]}`) {
  const [out] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node web/icons.mjs OUT_FOLDER');
    process.exit(2);
  }
  for (const size of sizes) writeFileSync(join(out, iconName(size)), drawIcon(size));
}
