// Browser start-up figures for ./bench, in Debian's chromium (the test's flags):
//  - the first download: every byte the page fetches on a first visit, as sent (compressed);
//  - start to first drawn frame: from navigation to the game's first frame, against two pages
//    that only make a WebGL context and clear it, one with WebGL's default context
//    (antialiasing, depth) and one made as the game makes its own (neither): like for like,
//    and the budget's reference. All three interleaved in the same browser run; medians of
//    RUNS each. A first visit (a fresh browser context: no cache, no service worker) and the
//    visits after it (a reload: the files from the service worker's cache, as a tablet starts
//    the game from then on). Also, not gated: a start through the worker in a new renderer
//    process (a tablet opening the game again after the browser let its tab go), where V8 has
//    the game's code compiled neither in the process nor in its code cache (README).
//  - where the game's start goes: the page's performance marks and when each file arrived,
//    medians over the same visits.
// node start.mjs [RUNS [SITE_DIR [BASELINE_DIR]]]   exit status 1 when a budget is missed;
// SITE_DIR (default build-web/site) lets another build be measured the same way. BASELINE_DIR:
// another build's site, interleaved with the rest and printed beside them (not gated), for a
// before and after on the same load.
import {existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {launch, serve, webBuild} from '../tests/browser.mjs';

// The empty page alone varies by a quarter from run to run on a shared machine: the medians
// of 15 keep the ratio steady (about 20 s in all).
const runs = parseInt(process.argv[2] || '15', 10);
const siteDir = process.argv[3] || undefined;
const baselineDir = process.argv[4];
const kDownloadBudget = 3 * 1024 * 1024;
// Against the like-for-like page: a reload, and a first visit.
const kRatioBudget = {warm: 1.5, cold: 2.0};

// `attributes`: the context's, as JavaScript source ('' for WebGL's defaults).
const emptyPage = (attributes) => `<!doctype html><html><head><meta charset="utf-8"><title>empty WebGL</title>
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{position:fixed;inset:0;width:100vw;height:100vh}</style>
</head><body><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl'${attributes ? ', ' + attributes : ''});
requestAnimationFrame(() => { gl.clearColor(0.2, 0.5, 0.8, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  window.shapePuzzle = {firstFrame: performance.now()}; });
</script></body></html>`;
// The game's own attributes (page/index.html).
const kGameAttributes = '{alpha: false, depth: false, stencil: false, antialias: false}';

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// The first frame's time, and the times of the steps before it (ms from navigation).
const firstFrame = async (page) => {
  await page.waitForFunction(() => window.shapePuzzle && window.shapePuzzle.firstFrame, {timeout: 60000, polling: 10});
  return page.evaluate(() => {
    const steps = {};
    const nav = performance.getEntriesByType('navigation')[0];
    if (nav) {
      steps['page arrived'] = nav.responseEnd;
      steps['page parsed'] = nav.domInteractive;
    }
    for (const r of performance.getEntriesByType('resource')) {
      const name = r.name.replace(/^.*\//, '').replace(/[?#].*$/, '');
      if (/\.(js|wasm|data)$/.test(name) && !/-rest\./.test(name)) steps[name + ' arrived'] = r.responseEnd;
    }
    for (const m of performance.getEntriesByType('mark')) if (m.name !== 'first frame') steps[m.name] = m.startTime;
    return {ms: window.shapePuzzle.firstFrame, steps};
  });
};
// When the browser first showed the canvas drawn (its first contentful paint), ms from
// navigation, or null: the frame is drawn first, then composed and shown.
const firstShown = (page) => page.evaluate(() => new Promise((resolve) => {
  const seen = () => performance.getEntriesByName('first-contentful-paint')[0];
  const deadline = performance.now() + 3000;
  (function poll() {
    const paint = seen();
    if (paint || performance.now() > deadline) resolve(paint ? paint.startTime : null);
    else setTimeout(poll, 20);
  })();
}));

// Milliseconds from navigation to the first drawn frame on a first visit, on a reload, and on a
// start in a new renderer process (about:blank first, another site to the browser).
async function visit(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1024, height: 768});
    await page.goto(url, {waitUntil: 'load'});
    const cold = await firstFrame(page);
    cold.steps['first shown (painted)'] = await firstShown(page);
    // The service worker has every file once the page is its client.
    await page.waitForFunction(() => !navigator.serviceWorker || navigator.serviceWorker.controller ||
                               !document.querySelector('script[src="shape-puzzle.js"]'), {timeout: 30000});
    await page.reload({waitUntil: 'load'});
    const warm = await firstFrame(page);
    warm.steps['first shown (painted)'] = await firstShown(page);
    await page.goto('about:blank');
    await page.goto(url, {waitUntil: 'load'});
    const fresh = await firstFrame(page);
    fresh.steps['first shown (painted)'] = await firstShown(page);
    return {cold, warm, fresh};
  } finally {
    await context.close().catch(() => {});
  }
}

// Every byte a first visit fetches, as sent.
async function firstDownload(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    // The worker, installed meanwhile, takes the page over and would answer the second
    // package from the files its install fetched (not counted here): the page fetches it.
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    await cdp.send('Network.setBypassServiceWorker', {bypass: true});
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(url, {waitUntil: 'load'});
    await firstFrame(page);
    // The rest of the files come after the first frame: they count as well.
    await page.waitForFunction(() => window.shapePuzzle.restIn, {timeout: 60000, polling: 10});
    await page.waitForNetworkIdle({idleTime: 500, timeout: 30000}).catch(() => {});
    return bytes;
  } finally {
    await context.close().catch(() => {});
  }
}

const pages = {default: emptyPage(''), like: emptyPage(kGameAttributes)};
const dirs = {}, servers = {};
for (const [name, html] of Object.entries(pages)) {
  dirs[name] = mkdtempSync(join(tmpdir(), 'shape-puzzle-empty-'));
  writeFileSync(join(dirs[name], 'index.html'), html);
}
const gameServer = await serve(siteDir);
const baselineServer = baselineDir ? await serve(baselineDir) : null;
for (const name of Object.keys(pages)) servers[name] = await serve(dirs[name]);
const browser = await launch();
let status = 0;
try {
  await visit(browser, gameServer.url);  // warm the browser itself (its GPU process, compilers)
  for (const name of Object.keys(pages)) await visit(browser, servers[name].url);
  const download = await firstDownload(browser, gameServer.url);
  const kinds = ['cold', 'warm', 'fresh'];
  const lists = () => Object.fromEntries(kinds.map((k) => [k, []]));
  const tables = () => Object.fromEntries(kinds.map((k) => [k, {}]));
  const game = lists(), steps = tables();
  const baseline = lists(), baselineSteps = tables();
  if (baselineServer) await visit(browser, baselineServer.url);
  const blank = {}, blankSteps = {};
  for (const name of Object.keys(pages)) {
    blank[name] = lists();
    blankSteps[name] = tables();
  }
  for (let i = 0; i < runs; ++i) {
    const g = await visit(browser, gameServer.url);
    for (const kind of kinds) {
      game[kind].push(g[kind].ms);
      for (const [step, ms] of Object.entries(g[kind].steps)) (steps[kind][step] = steps[kind][step] || []).push(ms);
    }
    if (baselineServer) {
      const b = await visit(browser, baselineServer.url);
      for (const kind of kinds) {
        baseline[kind].push(b[kind].ms);
        for (const [step, ms] of Object.entries(b[kind].steps)) (baselineSteps[kind][step] = baselineSteps[kind][step] || []).push(ms);
      }
    }
    for (const name of Object.keys(pages)) {
      const e = await visit(browser, servers[name].url);
      for (const kind of kinds) {
        blank[name][kind].push(e[kind].ms);
        for (const [step, ms] of Object.entries(e[kind].steps)) (blankSteps[name][kind][step] = blankSteps[name][kind][step] || []).push(ms);
      }
    }
  }
  const ratio = (kind, name = 'like') => median(game[kind]) / median(blank[name][kind]);
  const row = (name, value, budget, ok) =>
    console.log(`${name.padEnd(66)} ${value.padStart(10)} ${budget.padStart(8)}  ${ok === null ? '' : ok ? 'pass' : 'FAIL'}`);
  console.log(`\nbrowser start-up (chromium headless, WebGL on SwiftShader), medians of ${runs} interleaved runs`);
  row('first download, compressed as served', `${(download / 1048576).toFixed(2)} MiB`, '3 MiB', download <= kDownloadBudget);
  // The voices and the parents' words in other languages are not in it: each language is one
  // package, fetched once Voice is on or once its words are in use (en: the Language row's
  // English pictures of the others, fetched as the parents' gate opens).
  const site = siteDir || join(webBuild, 'site');
  const when = {voice: 'fetched only with Voice on', words: 'parents\' words, fetched only in use'};
  for (const f of existsSync(site) ? readdirSync(site).filter((f) => /^shape-puzzle-(voice|words)-\w+\.data$/.test(f)).sort() : []) {
    const [, kind, lang] = /^shape-puzzle-(\w+)-(\w+)\.data$/.exec(f);
    row(`  ${kind} package ${lang}, ${when[kind]}`, `${(statSync(join(site, f)).size / 1048576).toFixed(2)} MiB`, '', null);
  }
  const gated = (kind) => kind in kRatioBudget;
  for (const [kind, what] of [['warm', 'from the service worker (every visit after the first)'], ['cold', 'first visit'],
                              ['fresh', 'from the worker in a new process (not gated)']]) {
    row(`start to first drawn frame, ${what}: game`, `${median(game[kind]).toFixed(0)} ms`, '', null);
    row(`  an empty WebGL page, made as the game makes its own`, `${median(blank.like[kind]).toFixed(0)} ms`, '', null);
    row(`  an empty WebGL page, WebGL's default context`, `${median(blank.default[kind]).toFixed(0)} ms`, '', null);
    row(`  game / empty page, like for like`, `${ratio(kind).toFixed(2)}x`, gated(kind) ? `${kRatioBudget[kind]}x` : '',
        gated(kind) ? ratio(kind) <= kRatioBudget[kind] : null);
    row(`  game / empty page, default context`, `${ratio(kind, 'default').toFixed(2)}x`, '', null);
    if (baselineServer) {
      row(`  the baseline build (${baselineDir.replace(/^.*\/(.*\/.*)$/, '$1')})`, `${median(baseline[kind]).toFixed(0)} ms`, '', null);
      row(`  the baseline / empty page, like for like`, `${(median(baseline[kind]) / median(blank.like[kind])).toFixed(2)}x`, '', null);
    }
  }
  for (const [kind, what] of [['warm', 'on a reload'], ['cold', 'on a first visit'], ['fresh', 'in a new process']]) {
    console.log(`\nthe game's start ${what}, ms from navigation (medians)${baselineServer ? ', and the baseline build\'s' : ''}:`);
    const rows = Object.entries(steps[kind]).map(([step, ms]) => [step, median(ms)]).sort((a, b) => a[1] - b[1]);
    const before = (step) => baselineServer && baselineSteps[kind][step] ? median(baselineSteps[kind][step]).toFixed(1).padStart(8) : '';
    for (const [step, ms] of rows) console.log(`  ${step.padEnd(40)} ${ms.toFixed(1).padStart(8)} ${before(step)}`);
    console.log(`  ${'first drawn frame'.padEnd(40)} ${median(game[kind]).toFixed(1).padStart(8)} ${baselineServer ? median(baseline[kind]).toFixed(1).padStart(8) : ''}`);
    for (const name of Object.keys(pages)) {
      const empty = Object.entries(blankSteps[name][kind]).map(([step, ms]) => `${step} ${median(ms).toFixed(1)}`);
      console.log(`  the empty page (${name === 'like' ? "the game's context" : 'default context'}): ${empty.join(', ')}, first frame ${median(blank[name][kind]).toFixed(1)}`);
    }
  }
  if (download > kDownloadBudget || ratio('warm') > kRatioBudget.warm || ratio('cold') > kRatioBudget.cold) status = 1;
} finally {
  await browser.close();
  gameServer.stop();
  if (baselineServer) baselineServer.stop();
  for (const name of Object.keys(pages)) {
    servers[name].stop();
    rmSync(dirs[name], {recursive: true, force: true});
  }
}
process.exit(status);
