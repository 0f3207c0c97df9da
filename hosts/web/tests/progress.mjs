// What the browser tests of the saved game share: playing a level to its end through real
// touches, the settings text as the game writes it, and reading the page's stores.
import {Fingers, evaluate, until} from './browser.mjs';

// Each piece of levels 1 and 2 from its place in the side panel to its shadow.
const drops = {
  1: [[85, 595, 755, 223], [85, 425, 568, 80], [85, 260, 790, 375]],
  2: [[85, 595, 810, 560], [85, 425, 380, 160], [85, 260, 380, 540], [85, 110, 765, 230]],
};

// Plays level `n` (already on screen) to its end; resolves once the game has stored it.
export async function finishLevel(page, n) {
  await page.bringToFront();
  const d = await until(page, (d, n) => d.scene === 'Level' + n, `level ${n}`, n);
  await until(page, (d, t) => d.t >= t, 'the pieces at home', d.t + 2);
  const fingers = new Fingers(page);
  for (const [x1, y1, x2, y2] of drops[n]) await fingers.drag(x1, y1, x2, y2, 40);
  return until(page, (d, n) => d.settings['Level' + n] === 1, `level ${n} stored`, n);
}

function crc32(text) {
  let c = 0xFFFFFFFF;
  for (const byte of Buffer.from(text)) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
}

// A whole settings file of `values`, as the game writes it (keys in byte order).
export function settingsText(values) {
  const keys = Object.keys(values).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const body = 'shape-puzzle settings 1\n' + keys.map((k) => `${k} ${values[k]}\n`).join('');
  return body + `checksum ${crc32(body)}\n`;
}

// The values of a settings text (null for none), checksum unchecked.
export function values(text) {
  if (typeof text !== 'string') return null;
  const out = {};
  for (const line of text.split('\n')) {
    const m = /^([A-Za-z0-9_.]+) (-?\d+)$/.exec(line);
    if (m) out[m[1]] = Number(m[2]);
  }
  return out;
}

// The text in the page's own IndexedDB store, and in its localStorage copy.
export const storedText = (page) => evaluate(page, `(async () => {
  const db = await new Promise((resolve, reject) => {
    const q = indexedDB.open('shape-puzzle-progress', 1);
    q.onsuccess = () => resolve(q.result);
    q.onerror = () => reject(q.error);
  });
  const record = await new Promise((resolve) => {
    const g = db.transaction(['files']).objectStore('files').get('settings');
    g.onsuccess = () => resolve(g.result);
  });
  db.close();
  return record ? record.text : null;
})()`);
export const copyText = (page) => evaluate(page, `(() => {
  const c = JSON.parse(localStorage.getItem('shape-puzzle-settings') || 'null');
  return c ? c.text : null;
})()`);
