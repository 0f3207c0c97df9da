// A small static server for the built site: node serve.mjs DIR [PORT]. Binds 127.0.0.1 on
// PORT (default: a free one), prints the address, and serves until stopped. Files go out
// compressed as any static server would send them (gzip, when the browser accepts it). Only
// regular files inside DIR go out: a link that leads outside it is not followed, and an address
// with a bad escape (/%zz) is a bad request.
import {createServer} from 'node:http';
import {readFileSync, realpathSync, statSync} from 'node:fs';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {createHash} from 'node:crypto';
import {gzipSync} from 'node:zlib';

const root = realpathSync(resolve(process.argv[2] || '.'));
const port = parseInt(process.argv[3] || '0', 10);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
const cache = new Map();  // path -> {mtime, body, gzip}

// The file at `path` once every link in it is resolved, or null when that is outside the site.
function inside(path) {
  const real = realpathSync(path);
  return real.startsWith(root + sep) ? real : null;
}

function load(path) {
  path = inside(path);
  if (!path) return null;
  const st = statSync(path);
  if (!st.isFile()) return null;
  const hit = cache.get(path);
  if (hit && hit.mtime === st.mtimeMs) return hit;
  const body = readFileSync(path);
  const etag = '"' + createHash('sha1').update(body).digest('hex').slice(0, 16) + '"';
  const entry = {mtime: st.mtimeMs, body, gzip: gzipSync(body, {level: 9}), etag};
  cache.set(path, entry);
  return entry;
}

const server = createServer((req, res) => {
  let pathname;
  try { pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch {
    res.writeHead(400, {'Content-Type': 'text/plain'});
    res.end('bad request\n');
    return;
  }
  if (pathname.endsWith('/')) pathname += 'index.html';
  const path = normalize(join(root, pathname));
  let file = null;
  if (path.startsWith(root + '/')) { try { file = load(path); } catch { file = null; } }
  if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) {
    res.writeHead(file ? 405 : 404, {'Content-Type': 'text/plain'});
    res.end(file ? 'method not allowed\n' : 'not found\n');
    return;
  }
  // A browser that has the file already (the service worker's copy on a first visit) is
  // told so, and fetches nothing again.
  if (req.headers['if-none-match'] === file.etag) {
    res.writeHead(304, {'ETag': file.etag, 'Cache-Control': 'no-cache'});
    res.end();
    return;
  }
  const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
  const body = gzip ? file.gzip : file.body;
  const headers = {'Content-Type': types[extname(path)] || 'application/octet-stream',
                   'Content-Length': body.length, 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', 'ETag': file.etag};
  if (gzip) headers['Content-Encoding'] = 'gzip';
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});

server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl-C to stop)`);
});
process.on('SIGINT', () => { server.close(); process.exit(0); });
process.on('SIGTERM', () => { server.close(); process.exit(0); });
