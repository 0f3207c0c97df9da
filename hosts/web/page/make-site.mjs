// Lays out the site beside the compiled game: the page, its manifest and icon, and a service
// worker that lists every file under a version named by their contents.
// node make-site.mjs PAGE_DIR SITE_DIR ASSET_DIR
import {createHash} from 'node:crypto';
import {copyFileSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

const [pageDir, siteDir, assetDir] = process.argv.slice(2);
copyFileSync(join(pageDir, 'index.html'), join(siteDir, 'index.html'));
copyFileSync(join(pageDir, 'manifest.webmanifest'), join(siteDir, 'manifest.webmanifest'));
copyFileSync(join(assetDir, 'btnPlay.png'), join(siteDir, 'icon.png'));

const files = readdirSync(siteDir).filter((f) => f !== 'sw.js' && !f.startsWith('.')).sort();
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(siteDir, f)));
const version = hash.digest('hex').slice(0, 12);
const worker = readFileSync(join(pageDir, 'sw.js.in'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(['./', ...files]));
writeFileSync(join(siteDir, 'sw.js'), worker);
