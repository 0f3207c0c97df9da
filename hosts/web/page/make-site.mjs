// Lays out the site beside the compiled game: the page, its manifest and icon, and a service
// worker that lists every file under a version named by their contents.
// node make-site.mjs PAGE_DIR SITE_DIR ASSET_DIR ICON_DIR FIRST_DIR [EARLY [SHOWN]]
// EARLY: names, comma-separated (a * stands for any run of characters), that lead the second
// package, in that order, marked for the page to decode as soon as they are in (level select's).
// SHOWN: names of the first package, comma-separated: the pictures of the first frame, which go
// in the game's run form (page/texels.mjs), for a start that inflates nothing.
// ICON_DIR: the application icons assetgen draws (hicolor/NxN/apps/*.png); the home screen
// takes the large ones. Without them the Play button's picture stands in.
import {createHash} from 'node:crypto';
import {copyFileSync, existsSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {runsOf} from './texels.mjs';

if (process.argv[2] === '--worker') {
  writeWorker(process.argv[3], process.argv[4]);
  process.exit(0);
}
const [pageDir, siteDir, assetDir, iconDir, firstDir, early = '', shown = ''] = process.argv.slice(2);

// The data packages: the first holds the files in FIRST_DIR (what the main screen reads), the
// second every other asset but the voices and the parents' words in other languages, then one
// package of voices a language and one of words a language. Layout: a 4-byte little-endian length, a JSON list of
// [name, size] ([name, size, 1] for a picture to decode at once), then the files' bytes
// (page/pre.js writes each into /assets as soon as its bytes are in). The pictures of `runs` go
// in the game's run form (page/texels.mjs), under the same names.
function writePackage(file, dir, names, warm = new Set(), runs = new Set()) {
  const blobs = names.map((f) => runs.has(f) ? runsOf(readFileSync(join(dir, f)), f) : readFileSync(join(dir, f)));
  const index = Buffer.from(JSON.stringify(names.map((f, i) => warm.has(f) ? [f, blobs[i].length, 1] : [f, blobs[i].length])));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  writeFileSync(join(siteDir, file), Buffer.concat([length, index, ...blobs]));
}
{
  const firstNames = firstDir && existsSync(firstDir) ? readdirSync(firstDir).filter((f) => !f.startsWith('.')).sort() : [];
  const first = new Set(firstNames);
  writePackage('shape-puzzle.data', firstDir, firstNames, undefined, new Set(shown.split(',').filter((f) => f.endsWith('.png'))));
  // Files only: the voices, a folder a language, are not part of these two packages. Nor are
  // the parents' pictures in other languages than English: they come one package a language
  // (below), else they would more than double the first visit. Such a picture is NAME_CODE.png
  // beside its English NAME.png. parentsRow_language_de.png, with no parentsRow_language.png,
  // is English: the Language row showing Deutsch, shown only while a chosen language's own
  // words are still on their way. Those seven come as words-en, fetched as the gate opens.
  const voiceLangs = existsSync(join(assetDir, 'voice')) ? readdirSync(join(assetDir, 'voice')) : [];
  const otherLanguage = new RegExp(`^(.*)_(${voiceLangs.filter((l) => l !== 'en').join('|') || '$^'})\\.png$`);
  const words = {};  // language -> its pictures
  const rest = readdirSync(assetDir, {withFileTypes: true}).filter((e) => e.isFile() && !first.has(e.name) &&
      !e.name.startsWith('.')).filter((e) => {
    const lang = otherLanguage.exec(e.name);
    if (lang) (words[existsSync(join(assetDir, lang[1] + '.png')) ? lang[2] : 'en'] ||= []).push(e.name);
    return !lang;
  });
  const restNames = rest.map((e) => e.name).sort();
  // Level select's files first, in the order given, then the others by name.
  const patterns = early.split(',').filter((p) => p).map((p) =>
    new RegExp('^' + p.split('*').map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*') + '$'));
  const leading = patterns.flatMap((re) => restNames.filter((f) => re.test(f)));
  const warm = new Set(leading);
  writePackage('shape-puzzle-rest.data', assetDir, [...warm, ...restNames.filter((f) => !warm.has(f))],
               new Set([...warm].filter((f) => f.endsWith('.png'))));
  // The voices: one package a language, fetched only once a parent turns Voice on, so the
  // first visit does not carry them. The service worker keeps each once it has come.
  const voiceDir = join(assetDir, 'voice');
  for (const lang of existsSync(voiceDir) ? readdirSync(voiceDir).sort() : []) {
    const names = readdirSync(join(voiceDir, lang)).filter((f) => !f.startsWith('.')).sort();
    writePackage(`shape-puzzle-voice-${lang}.data`, assetDir, names.map((f) => `voice/${lang}/${f}`));
  }
  // The parents' words: one package a language (English: only the Language row's seven), fetched
  // in the background only for the language in use, kept by the worker once it has come.
  for (const lang of Object.keys(words).sort()) writePackage(`shape-puzzle-words-${lang}.data`, assetDir, words[lang].sort());
}
// The page's own small scripts go inside it: each would be one more wait before the page goes
// on to make its drawing context, even from the service worker's cache.
writeFileSync(join(siteDir, 'index.html'), readFileSync(join(pageDir, 'index.html'), 'utf8').replace(
  /<script src="([\w-]+\.js)"><\/script>/g, (tag, f) => {
    const text = readFileSync(join(pageDir, f), 'utf8');
    if (/<\/script/i.test(text)) throw new Error(`${f} cannot go inside the page: it holds a closing script tag`);
    rmSync(join(siteDir, f), {force: true});  // an earlier build's copy
    return `<script>\n${text}</script>`;
  }));
copyFileSync(join(assetDir, 'btnPlay.png'), join(siteDir, 'icon.png'));
const manifest = JSON.parse(readFileSync(join(pageDir, 'manifest.webmanifest'), 'utf8'));
for (const size of [192, 256, 512]) {
  const dir = iconDir && join(iconDir, `${size}x${size}`, 'apps');
  const png = dir && existsSync(dir) && readdirSync(dir).find((f) => f.endsWith('.png'));
  if (!png) continue;
  copyFileSync(join(dir, png), join(siteDir, `icon-${size}.png`));
  manifest.icons.push({src: `icon-${size}.png`, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any'});
}
writeFileSync(join(siteDir, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');

writeWorker(siteDir, pageDir);

// sw.js for what is in the site now: every file but the voice and words packages (fetched
// only for a language in use, listed apart), each one's SHA-256, and a version named by them all, those too
// (a changed line replaces the kept one). Also run alone (node make-site.mjs --worker SITE_DIR
// PAGE_DIR), as the tests do for a build laid over another.
function writeWorker(siteDir, pageDir) {
  const onDemand = (f) => /^shape-puzzle-(voice|words)-/.test(f);
  const all = createHash('sha256'), hashes = {}, onDemandHashes = {}, files = [];
  for (const f of readdirSync(siteDir).filter((f) => f !== 'sw.js' && !f.startsWith('.')).sort()) {
    const bytes = readFileSync(join(siteDir, f));
    all.update(f).update(bytes);
    const hash = createHash('sha256').update(bytes).digest('hex');
    if (onDemand(f)) {
      onDemandHashes[f] = hash;
      continue;
    }
    files.push(f);
    hashes[f] = hash;
  }
  hashes['./'] = hashes['index.html'];
  const worker = readFileSync(join(pageDir, 'sw.js.in'), 'utf8')
    .replace('@VERSION@', all.digest('hex').slice(0, 12))
    .replace('@FILES@', JSON.stringify(['./', ...files]))
    .replace('@HASHES@', JSON.stringify(hashes))
    .replace('@ON_DEMAND@', JSON.stringify(onDemandHashes));
  writeFileSync(join(siteDir, 'sw.js'), worker);
}
