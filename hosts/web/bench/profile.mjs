// Where a start's time goes, from a Chromium trace: a first visit, then a reload through the
// service worker, traced; prints the page's main thread's work from navigation to the first
// frame (each task's longest pieces) and the marks. For finding what to make faster, not a gate.
// node profile.mjs [SITE_DIR] [warm|cold]   (cold: a first visit traced instead)
// DEPTH: how deep the nesting shown goes (4); MIN_MS: the shortest piece shown (0.3).
import {profiledPage} from './profiled_page.mjs';

const siteDir = process.argv[2];
const kind = process.argv[3] || 'warm';
const depth = +(process.env.DEPTH || 4), minMs = +(process.env.MIN_MS || 0.3);
const {server, browser, context, page, ready, start} = await profiledPage(siteDir, kind);
try {
  await page.tracing.start({categories: ['devtools.timeline', 'v8', 'v8.execute', 'blink', 'loading', 'disabled-by-default-devtools.timeline', 'gpu', 'toplevel', 'blink.user_timing']});
  await start();
  await ready();
  await new Promise((r) => setTimeout(r, 300));
  const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
  const events = trace.traceEvents;
  const threads = {};
  for (const e of events) if (e.name === 'thread_name') threads[`${e.pid}:${e.tid}`] = e.args.name;
  const nav = events.find((e) => e.name === 'navigationStart' && e.args && e.args.data && e.args.data.isLoadingMainFrame && /127\.0\.0\.1/.test(e.args.data.documentLoaderURL || ''));
  const t0 = nav ? nav.ts : Math.min(...events.filter((e) => e.ts).map((e) => e.ts));
  const main = nav ? `${nav.pid}:${nav.tid}` : null;
  const marks = events.filter((e) => e.cat && e.cat.includes('blink.user_timing') && e.ph !== 'e' && `${e.pid}:${e.tid}` === main);
  const end = Math.max(...marks.map((m) => m.ts));
  console.log('marks:', marks.map((m) => `${m.name} ${((m.ts - t0) / 1000).toFixed(1)}`).join(', '));
  // Complete events on the main thread, nested: print tasks and their children down to 3 levels.
  const mainEvents = events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && e.ts >= t0 && e.ts <= end + 50000 && e.dur >= 300)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const stack = [];
  // The first frame: the game's mark ('first frame', web_main.cpp), else the last mark.
  const shown = marks.find((m) => m.name === 'first frame');
  const frameAt = shown ? shown.ts : end;
  let mainBusy = 0, lastEnd = t0;
  for (const e of mainEvents) {
    while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
    if (!stack.length && e.ts < frameAt) {
      mainBusy += Math.max(0, Math.min(e.ts + e.dur, frameAt) - Math.max(e.ts, lastEnd));
      lastEnd = Math.min(e.ts + e.dur, frameAt);
    }
    if (stack.length < depth && e.dur >= minMs * 1000) {
      const d = e.args && e.args.data;
      const what = d && (d.url || d.functionName || d.type || d.name) ? ` ${String(d.url || d.functionName || d.type || d.name).replace(/^.*\//, '')}` : '';
      console.log(`${((e.ts - t0) / 1000).toFixed(1).padStart(7)} ${(e.dur / 1000).toFixed(1).padStart(6)} ${'  '.repeat(stack.length)}${e.name}${what}`);
    }
    stack.push(e);
  }
  console.log(`main thread busy ${(mainBusy / 1000).toFixed(1)} ms of the ${((frameAt - t0) / 1000).toFixed(1)} ms from navigation to the first frame`);
  // Other threads busy meanwhile.
  const busy = {};
  for (const e of events) {
    if (e.ph !== 'X' || e.ts < t0 || e.ts > end || `${e.pid}:${e.tid}` === main) continue;
    const name = threads[`${e.pid}:${e.tid}`] || `${e.pid}:${e.tid}`;
    busy[name] = busy[name] || {};
    busy[name][e.name] = (busy[name][e.name] || 0) + e.dur / 1000;
  }
  for (const [t, names] of Object.entries(busy)) {
    const top = Object.entries(names).sort((a, b) => b[1] - a[1]).slice(0, 4).map(([n, ms]) => `${n} ${ms.toFixed(1)}`);
    if (top.length) console.log(`  [${t}] ${top.join(', ')}`);
  }
  await context.close();
} finally {
  await browser.close();
  server.stop();
}
