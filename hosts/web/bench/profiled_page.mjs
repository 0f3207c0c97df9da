// The page both profilers look at: a tab of 1024 × 768 on the served site, and for a warm start
// one visit first, until the service worker controls the page, so that the next visit is a reload
// through it. `ready()` waits for the game's first frame; `start()` is the visit looked at.
// A reload stays in the tab's renderer process, as start.mjs's does: V8 finds the game's code
// compiled there already. FRESH=1 starts it in a new process instead (a tablet opening the game
// again after the browser let its tab go): V8 writes no code cache for it (see the README), so
// there every function the start runs is compiled on the main thread as it is first called.
// Also one start under V8's sampling profiler, and where such a start ends.
import {launch, serve} from '../tests/browser.mjs';

export async function profiledPage(siteDir, kind) {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    return await open(server, browser, kind);
  } catch (e) {
    await browser.close();
    server.stop();
    throw e;
  }
}

async function open(server, browser, kind) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1024, height: 768});
  const ready = () => page.waitForFunction(() => window.shapePuzzle && window.shapePuzzle.firstFrame, {timeout: 60000, polling: 10});
  const fresh = kind === 'warm' && !!process.env.FRESH;
  if (kind === 'warm') {
    await page.goto(server.url, {waitUntil: 'load'});
    await ready();
    await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 30000});
    if (fresh) await page.goto('about:blank');
  }
  const start = () => (kind === 'warm' && !fresh ? page.reload({waitUntil: 'load'}) : page.goto(server.url, {waitUntil: 'load'}));
  return {server, browser, context, page, ready, start};
}

// The start ends where the main loop's first frame, or the page's work after the first frame,
// begins (a lambda handed to the runtime as a callback, such as the sounds' decode, runs after it
// too).
export const afterTheStart = /^(Browser_mainLoop_runner|restChunk|preloadSounds|_webAudioPreload|furnish)$|::\$_\d+::__invoke\(/;

// One start of `page` (`start()`) under the profiler, until `ready()`: the profile, and
// `stack(i)`, sample i's stack of profile nodes, the sampled one first.
export async function profileStart(page, start, ready) {
  const cdp = await page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', {interval: 50});
  await cdp.send('Profiler.start');
  await start();
  await ready();
  const {profile} = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const stack = (i) => {
    const s = [];
    for (let id = profile.samples[i]; id; id = parent.get(id)) s.push(byId.get(id));
    return s;
  };
  return {profile, stack};
}
