'use strict';
// Map tiles for the tracking map on a machine that reaches no tile server: GET
// /tiles/{z}/{x}/{y}.png answers a generated 256 x 256 PNG (a pale ground, a street grid and a
// block shade that changes from tile to tile), so that a test can tell tiles from the view's
// own placeholder. Requests are counted under "tiles".

const zlib = require('zlib');

const crcTable = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

function crc32(buffer) {
  let c = -1;
  for (const b of buffer) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function tilePng(z, x, y) {
  const size = 256;
  const shade = ((x * 31 + y * 17 + z) % 5) * 6;
  const raw = Buffer.alloc((size * 3 + 1) * size);
  for (let row = 0; row < size; row++) {
    const at = row * (size * 3 + 1);
    raw[at] = 0; // no filter
    for (let col = 0; col < size; col++) {
      const street = row % 64 < 4 || col % 64 < 4;
      const rgb = street ? [255, 255, 255] : [222 - shade, 232 - shade, 214 - shade];
      raw.set(rgb, at + 1 + col * 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
                        chunk('IEND', Buffer.alloc(0))]);
}

const cache = new Map();

// The answer to a tile path, or null when the path is not one.
function tileAt(pathname) {
  const m = /^\/tiles\/(\d+)\/(\d+)\/(\d+)\.png$/.exec(pathname);
  if (!m) return null;
  const [z, x, y] = m.slice(1).map(Number);
  if (z > 22 || x >= 2 ** z || y >= 2 ** z) return null;
  const key = `${z}/${x}/${y}`;
  if (!cache.has(key)) cache.set(key, tilePng(z, x, y));
  return cache.get(key);
}

module.exports = { tileAt };
