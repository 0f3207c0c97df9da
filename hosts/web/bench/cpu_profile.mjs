// Where the main thread's time goes in a start, by function, from V8's sampling profiler: a
// first visit, then a reload through the service worker, profiled; prints each function's own
// time and its time with what it calls, from navigation to the main loop's first frame (the
// first frame main draws itself is in). For finding what to make faster, not a gate; the
// profiler slows the start about threefold, so read the shares, not the milliseconds.
// The game's own functions have names in a build with -DSHAPE_WEB_PROFILING_FUNCS=ON.
// node cpu_profile.mjs [SITE_DIR] [warm|cold]
// FOCUS: only samples under the first function whose "name file:line" starts with it, e.g.
// 'main shape-puzzle.wasm'; EXCLUDE: a pattern of functions under it to leave out;
// N: how many rows (40).
import {afterTheStart as after, profileStart, profiledPage} from './profiled_page.mjs';

const siteDir = process.argv[2];
const kind = process.argv[3] || 'warm';
const rows = +(process.env.N || 40);
const {server, browser, context, page, ready, start} = await profiledPage(siteDir, kind);
try {
  const {profile, stack} = await profileStart(page, start, ready);
  const label = (n) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.replace(/^.*\//, '')}:${n.callFrame.lineNumber}`;
  const exclude = process.env.EXCLUDE ? new RegExp(process.env.EXCLUDE) : null;
  const self = {}, total = {};
  let busy = 0;
  for (let i = 0; i < profile.samples.length; ++i) {
    const s = stack(i);
    const n = s[0];
    if (s.some((m) => after.test(m.callFrame.functionName))) break;
    if (/^\((idle|program)\)$/.test(n.callFrame.functionName)) continue;
    const ms = (profile.timeDeltas[i + 1] || 0) / 1000;
    let names = s.map(label);
    if (process.env.FOCUS) {
      const at = names.findIndex((x) => x.startsWith(process.env.FOCUS));
      if (at < 0) continue;
      names = names.slice(0, at + 1);
      if (exclude && names.some((x) => exclude.test(x))) continue;
    }
    busy += ms;
    self[names[0]] = (self[names[0]] || 0) + ms;
    for (const name of new Set(names)) total[name] = (total[name] || 0) + ms;
  }
  const top = (table) => Object.entries(table).sort((a, b) => b[1] - a[1]).slice(0, rows);
  console.log(`${kind === 'warm' ? 'a reload' : 'a first visit'}: ${busy.toFixed(1)} ms of samples (profiled) before the main loop's first frame`);
  console.log('\nown time:');
  const short = (name) => (name.length > 120 ? name.slice(0, 117) + '...' : name);
  for (const [name, ms] of top(self)) console.log(`${ms.toFixed(2).padStart(8)}  ${short(name)}`);
  console.log('\nwith what it calls:');
  for (const [name, ms] of top(total)) console.log(`${ms.toFixed(2).padStart(8)}  ${short(name)}`);
  await context.close();
} finally {
  await browser.close();
  server.stop();
}
