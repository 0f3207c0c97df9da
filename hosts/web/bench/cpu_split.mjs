// Where a start's main-thread time goes, in a few kinds, from V8's sampling profiler: the game's
// code (wasm), the runtime's file system, its GL calls, the rest of the runtime's script, the
// page's own scripts, and the browser's work they call (getContext, fetch, storage). Medians
// over RUNS profiled starts, so that two builds can be set side by side; the profiler slows the
// start, so read the shares. Not a gate. The runtime's kinds are told apart by its function names,
// so profile a build-web configured with -DSHAPE_WEB_CLOSURE=OFF (the closure pass renames them).
// node cpu_split.mjs [RUNS [warm|cold [SITE_DIR...]]]   DETAIL=1: the runtime's rows by entry.
import {afterTheStart as after, profileStart, profiledPage} from './profiled_page.mjs';

const runs = +(process.argv[2] || 5);
const kind = process.argv[3] || 'warm';
const sites = process.argv.slice(4);
if (!sites.length) sites.push(undefined);
const fs = /^(___syscall_|_fd_|staticInit|writeFile|mkdir|mkdirTree|writeAsset|writePackage|readFile|analyzePath|lookupPath|doStat|createDefault|mount|createDataFile)/;

async function once(site) {
  const {server, browser, context, page, ready, start} = await profiledPage(site, kind);
  try {
    const {profile, stack} = await profileStart(page, start, ready);
    const kinds = {};
    for (let i = 0; i < profile.samples.length; ++i) {
      const s = stack(i).map((n) => n.callFrame);
      if (s.some((f) => after.test(f.functionName))) break;
      const f = s[0];
      if (/^\((idle|program|root|garbage collector)\)$/.test(f.functionName)) continue;
      const ms = (profile.timeDeltas[i + 1] || 0) / 1000;
      const glue = s.find((g) => /\.js$/.test(g.url) || /\.html$|\/$/.test(g.url));
      let k;
      if (/\.wasm$/.test(f.url)) k = 'wasm';
      else if (s.some((g) => /shape-puzzle\.js$/.test(g.url) && fs.test(g.functionName))) {
        const outer = s.filter((g) => /shape-puzzle\.js$/.test(g.url) && fs.test(g.functionName)).pop();
        k = 'runtime: files' + (process.env.DETAIL ? ', ' + outer.functionName : '');
      }
      else if (s.some((g) => /shape-puzzle\.js$/.test(g.url) && /^_(gl|emscripten_gl)|WebGL/.test(g.functionName))) k = 'runtime: GL';
      else if (/shape-puzzle\.js$/.test(f.url)) {
        const outer = s.filter((g) => /shape-puzzle\.js$/.test(g.url)).pop();
        k = 'runtime: other script' + (process.env.DETAIL ? ', ' + outer.functionName + ' < ' + f.functionName : '');
      }
      else if (f.url === '' && glue && /shape-puzzle\.js$/.test(glue.url)) k = `browser, from the runtime: ${f.functionName}`;
      else if (f.url === '' && glue) k = `browser, from the page: ${f.functionName}`;
      else if (f.url === '' || /^(js-to-wasm|wasm-to-js)$/.test(f.functionName)) k = `other: ${f.functionName}`;
      else k = 'page scripts';
      kinds[k] = (kinds[k] || 0) + ms;
    }
    await context.close();
    return kinds;
  } finally {
    await browser.close();
    server.stop();
  }
}

const all = sites.map(() => []);
for (let r = 0; r < runs; ++r) for (let i = 0; i < sites.length; ++i) all[i].push(await once(sites[i]));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const names = [...new Set(all.flat().flatMap((k) => Object.keys(k)))];
const rows = names.map((n) => [n, all.map((ks) => median(ks.map((k) => k[n] || 0)))])
  .filter(([, v]) => v.some((x) => x >= 0.2)).sort((a, b) => b[1][0] - a[1][0]);
console.log(`${kind === 'warm' ? 'a reload' : 'a first visit'}, medians of ${runs} profiled starts, ms:` +
  sites.map((s) => `  ${s || 'build-web/site'}`).join(''));
rows.push(['all', all.map((ks) => median(ks.map((k) => Object.values(k).reduce((a, b) => a + b, 0))))]);
for (const [n, v] of rows) console.log(`  ${n.padEnd(50)}${v.map((x) => x.toFixed(1).padStart(9)).join('')}`);
