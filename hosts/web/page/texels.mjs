// The first frame's pictures in the game's own run form, for the first package (make-site.mjs):
// a start decodes them with a few stores a run (engine/core/texture.cpp, decodeRuns) instead of
// inflating PNGs on the page's main thread. Only what assetgen writes is taken: 8-bit RGB or
// RGBA, not interlaced, with its shape chunk (spSH).
import {inflateSync} from 'node:zlib';

const kSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

// {width, height, channels, texels, shape}: rows top to bottom, `channels` bytes a texel; shape:
// the spSH chunk's data, if there is one.
export function texelsOf(png, name = 'picture') {
  const fail = (why) => { throw new Error(`${name}: ${why}`); };
  if (png.length < 8 || !png.subarray(0, 8).equals(kSignature)) fail('not a PNG');
  let width = 0, height = 0, channels = 0, shape = null;
  const idat = [];
  for (let at = 8; at + 12 <= png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0), height = data.readUInt32BE(4);
      const [depth, colour, , , interlace] = data.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6))
        fail(`bit depth ${depth}, colour type ${colour}, interlace ${interlace}: only 8-bit RGB or RGBA, not interlaced`);
      channels = colour === 2 ? 3 : 4;
    } else if (type === 'tRNS' || type === 'gAMA' || type === 'iCCP' || type === 'sBIT') {
      fail(`a ${type} chunk would change the decoded texels`);
    } else if (type === 'spSH') {
      shape = Buffer.from(data);
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!channels || !width || !height) fail('no header');
  const rows = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (rows.length !== height * (stride + 1)) fail(`${rows.length} bytes of rows, ${height * (stride + 1)} expected`);
  const texels = Buffer.alloc(height * stride);
  // The five row filters, each against the row above (zeros above the first).
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)], from = y * (stride + 1) + 1, to = y * stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? texels[to + x - channels] : 0;
      const b = y ? texels[to - stride + x] : 0;
      const c = x >= channels && y ? texels[to - stride + x - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: fail(`row ${y} has filter ${filter}`);
      }
      texels[to + x] = (rows[from + x] + p) & 255;
    }
  }
  return {width, height, channels, texels, shape};
}

// The run form (texture.h, kRunsMagic): "spRL", width, height, channels, the shape, then each
// row as the row above again (1), or (0) as runs: LEB128 v of v / 2 + 1 texels, the texels
// themselves for v odd, one texel repeated for v even.
export function runsOf(png, name = 'picture') {
  const {width, height, channels, texels, shape} = texelsOf(png, name);
  if (!shape || shape.length !== 41) throw new Error(`${name}: no shape chunk (spSH), which the run form carries`);
  const header = Buffer.alloc(13);
  header.write('spRL', 0, 'latin1');
  header.writeUInt32BE(width, 4);
  header.writeUInt32BE(height, 8);
  header[12] = channels;
  const out = [header, shape];
  const stride = width * channels;
  const same = (i, j) => { for (let k = 0; k < channels; ++k) if (texels[i + k] !== texels[j + k]) return false; return true; };
  const number = (v) => { const b = []; do { b.push((v & 0x7f) | (v > 0x7f ? 0x80 : 0)); v >>>= 7; } while (v); return Buffer.from(b); };
  for (let y = 0; y < height; ++y) {
    const row = y * stride;
    if (y && texels.subarray(row - stride, row).equals(texels.subarray(row, row + stride))) {
      out.push(Buffer.from([1]));
      continue;
    }
    out.push(Buffer.from([0]));
    // Runs of two or more alike; what lies between them goes as one literal.
    let literal = 0;  // texels waiting to go as a literal, ending at x
    const flush = (x) => {
      if (!literal) return;
      out.push(number((literal - 1) * 2 + 1), texels.subarray(row + (x - literal) * channels, row + x * channels));
      literal = 0;
    };
    for (let x = 0; x < width;) {
      let n = 1;
      while (x + n < width && same(row + x * channels, row + (x + n) * channels)) ++n;
      if (n === 1) {
        ++literal, ++x;
        continue;
      }
      flush(x);
      out.push(number((n - 1) * 2), texels.subarray(row + x * channels, row + (x + 1) * channels));
      x += n;
    }
    flush(width);
  }
  return Buffer.concat(out);
}
