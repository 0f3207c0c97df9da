// A slow first visit, for ./bench: Chromium's network conditions at 1.6 Mbit/s (150 ms of
// latency), a fresh browser context each run, Play tapped as soon as the main screen runs
// (the rest of the files still coming). Prints medians over RUNS of: the tap to the first
// frame drawn after it (the press begins there) and to the press past the button's own pulse,
// the click's sound call, how often the ring moved, and the last byte of the rest to the
// frame that shows level select.
// node slow_visit.mjs [RUNS [SITE_DIR]]   exit status 1 when the press or level select is late.
import {launch, serve} from '../tests/browser.mjs';

const runs = parseInt(process.argv[2] || '3', 10);
const siteDir = process.argv[3];
const kBytesPerSecond = 1.6e6 / 8;
const kPressBudgetMs = 100;
const kLevelBudgetFrames = 2;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Watches every frame from inside the page: what the game showed, and when.
const watcher = () => {
  const w = window.slowVisit = {tap: null, firstFrame: null, press: null, click: null, level: null, fractions: []};
  addEventListener('pointerdown', () => { if (w.tap === null) w.tap = performance.now(); }, true);
  const frame = () => {
    const now = performance.now();  // the tap's clock; a frame's own stamp is its start
    const sp = window.shapePuzzle;
    if (sp && sp.ready && sp.dump) {
      const d = sp.dump();
      const play = d.nodes.find((n) => n.image === 'btnPlay.png');
      if (w.tap !== null) {
        if (w.firstFrame === null && now > w.tap) w.firstFrame = now;
        if (w.press === null && play && play.scaleX > 1.25 * (d.nodes[0].scaleX || 1)) w.press = now;
        if (w.click === null && sp.audioLog.includes('play play_btn_click.mp3')) w.click = now;
        const f = sp.restProgress ? sp.restProgress.fraction || 0 : 0;
        if (w.fractions[w.fractions.length - 1] !== f) w.fractions.push(f);
      }
      if (d.scene === 'LevelScreen') { w.level = now; return; }
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const server = await serve(siteDir);
const browser = await launch();
const rows = {firstFrame: [], press: [], click: [], moves: [], level: [], written: [], total: []};
try {
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport({width: 1024, height: 768, hasTouch: true});
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 150, downloadThroughput: kBytesPerSecond, uploadThroughput: kBytesPerSecond / 2});
      await page.evaluateOnNewDocument(watcher);
      await page.goto(server.url, {waitUntil: 'load'});
      await page.waitForFunction(() => window.shapePuzzle && window.shapePuzzle.ready && window.shapePuzzle.dump().t >= 1,
                                 {timeout: 120000, polling: 20});
      if (await page.evaluate(() => !!window.Module.shapeRestIn)) throw new Error('the rest was in before the tap');
      const at = {x: 730, y: 768 - 195, id: 0};
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [at]});
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await page.waitForFunction(() => window.slowVisit.level !== null, {timeout: 120000, polling: 100});
      const w = await page.evaluate(() => {
        const rest = performance.getEntriesByType('resource').find((r) => /shape-puzzle-rest\.data$/.test(r.name));
        return {...window.slowVisit, lastByte: rest ? rest.responseEnd : null, restIn: window.shapePuzzle.restIn};
      });
      rows.firstFrame.push(w.firstFrame - w.tap);
      rows.press.push(w.press - w.tap);
      rows.click.push(w.click - w.tap);
      rows.moves.push(w.fractions.filter((f) => f > 0 && f < 1).length);
      rows.level.push(w.level - w.lastByte);
      rows.written.push(w.restIn - w.lastByte);
      rows.total.push(w.level - w.tap);
    } finally {
      await context.close().catch(() => {});
    }
  }
} finally {
  await browser.close();
  server.stop();
}
const row = (name, value, budget, ok) =>
  console.log(`${name.padEnd(66)} ${value.padStart(10)} ${budget.padStart(8)}  ${ok === null ? '' : ok ? 'pass' : 'FAIL'}`);
console.log(`\nslow first visit (1.6 Mbit/s, 150 ms latency), Play tapped before the rest is in, medians of ${runs} runs`);
row('tap to the first frame drawn after it (the press starts)', `${median(rows.firstFrame).toFixed(0)} ms`, `${kPressBudgetMs} ms`, median(rows.firstFrame) <= kPressBudgetMs);
row('tap to the press grown past the button\'s own pulse', `${median(rows.press).toFixed(0)} ms`, '', null);
row('tap to the click\'s sound call seen in a frame', `${median(rows.click).toFixed(0)} ms`, '', null);
row('ring steps while the rest came', `${median(rows.moves)}`, '', null);
row('the rest\'s last byte to its files written in', `${median(rows.written).toFixed(0)} ms`, '', null);
row('the rest\'s last byte to level select drawn', `${median(rows.level).toFixed(0)} ms`, `${kLevelBudgetFrames} frames`,
    median(rows.level) <= kLevelBudgetFrames * 1000 / 60 + 1);
row('tap to level select', `${(median(rows.total) / 1000).toFixed(1)} s`, '', null);
process.exit(median(rows.firstFrame) <= kPressBudgetMs && median(rows.level) <= kLevelBudgetFrames * 1000 / 60 + 1 ? 0 : 1);
