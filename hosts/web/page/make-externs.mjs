// Writes the closure pass's externs (hosts/web/CMakeLists.txt): every property name that the
// page's own code uses, so that the pass renames only the runtime's internals. Our code meets
// objects the pass cannot follow (Module from index.html, window.shapePuzzle read by the tests,
// browser APIs newer than the pass knows), and a renamed property there breaks silently.
// The tests reach the file system as Module.FS (exported).
// node make-externs.mjs OUT FILE...
import {readFileSync, writeFileSync} from 'node:fs';

const [out, ...files] = process.argv.slice(2);
const names = new Set();
for (const file of files) {
  const text = readFileSync(file, 'utf8');
  for (const m of text.matchAll(/\.\s*([A-Za-z_$][\w$]*)/g)) names.add(m[1]);
  for (const m of text.matchAll(/\[\s*'([A-Za-z_$][\w$]*)'\s*\]/g)) names.add(m[1]);
  // Object literals handed across ({alpha: false, …}, the stores' records).
  for (const m of text.matchAll(/[{,]\s*([A-Za-z_$][\w$]*)\s*:/g)) names.add(m[1]);
}
const lines = ['/** @externs */',
  '/** @const */ var shapePageNames = {};'];
for (const name of [...names].sort()) lines.push(`shapePageNames.${name};`);
writeFileSync(out, lines.join('\n') + '\n');
