// The dev server sends only regular files inside its folder: a link inside the site that leads
// out of it, a folder, an escape out with "..", and a bad percent escape get no file and no page.
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {serve} from './browser.mjs';

const top = mkdtempSync(join(tmpdir(), 'shape-puzzle-serve-'));
const site = join(top, 'site');
mkdirSync(join(site, 'sub'), {recursive: true});
writeFileSync(join(site, 'index.html'), 'the page');
writeFileSync(join(site, 'sub', 'inner.js'), 'inner');
writeFileSync(join(top, 'secret'), 'outside');
symlinkSync('/', join(site, 'rootlink'));
symlinkSync(join(top, 'secret'), join(site, 'secretlink'));
symlinkSync(join(site, 'sub', 'inner.js'), join(site, 'innerlink.js'));

// The raw status of `path`, sent as it is (no client-side normalising).
function status(url, path) {
  const {port} = new URL(url);
  return new Promise((resolve, reject) => {
    const req = request({host: '127.0.0.1', port, path, method: 'GET'}, (res) => { res.resume(); resolve(res.statusCode); });
    req.on('error', reject);
    req.end();
  });
}

const server = await serve(site);
let failed = false;
try {
  const cases = [
    ['/', 200], ['/index.html', 200], ['/sub/inner.js', 200], ['/innerlink.js', 200],
    ['/rootlink/etc/hostname', 404], ['/secretlink', 404], ['/sub', 404], ['/sub/', 404],
    ['/../secret', 404], ['/%2e%2e/secret', 404], ['/sub/%2e%2e/%2e%2e/secret', 404], ['/missing', 404],
    ['/%', 400], ['/%zz', 400], ['/index.html%', 400], ['/%00', 404],
  ];
  for (const [path, expected] of cases) {
    const got = await status(server.url, path);
    if (got !== expected) {
      failed = true;
      console.error(`${path}: ${got}, expected ${expected}`);
    }
  }
} finally {
  server.stop();
  rmSync(top, {recursive: true, force: true});
}
console.log(`web serve paths: ${failed ? 'FAILED' : 'passed'}`);
process.exit(failed ? 1 : 0);
