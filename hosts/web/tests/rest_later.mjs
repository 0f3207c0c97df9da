// A slow first visit answers at once. The first download holds only the main screen's files
// (its clicks and the hold ring's frames with them); the rest comes after the first frame. On a
// network throttled to 1.6 Mbit/s the rest takes some 14 s: a tap on Play meanwhile gets its
// click and its press at once, then a ring over the button fills with the rest's bytes as they
// come, and level select opens by itself once they are in. A hide and a show meanwhile reach
// the game at once. Level select's pictures lead the rest: each is written in and decoded as
// soon as its bytes are in, so they are ready before the last byte.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {Fingers, check, dump, evaluate, openPage, run, until, waitFor, webBuild} from './browser.mjs';

// A data package's list of [name, size] (page/make-site.mjs).
function packageIndex(file) {
  const bytes = readFileSync(join(webBuild, 'site', file));
  return JSON.parse(bytes.subarray(4, 4 + bytes.readUInt32LE(0)).toString());
}

// Chromium's network conditions, as a slow mobile line.
const kBytesPerSecond = 1.6e6 / 8;

await run('web rest later', async ({server, browser}) => {
  const page = await openPage(browser, null, {touch: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 {offline: false, latency: 150, downloadThroughput: kBytesPerSecond, uploadThroughput: kBytesPerSecond / 2});
  let asked = false;
  page.on('request', (r) => { if (r.url().endsWith('/shape-puzzle-rest.data')) asked = true; });
  await page.goto(server.url, {waitUntil: 'load'});
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');

  let d = await until(page, (d) => d.t >= 1.0, 'the main screen running');
  check(asked, 'the second package was never asked for');
  check(!(await evaluate(page, '!!window.Module.shapeRestIn')), 'the rest is in already: no slow visit');
  check(d.scene === 'HelloWorld', `the game starts on ${d.scene}`);
  const files = packageIndex('shape-puzzle.data').map((e) => e[0]);
  // Everything the main screen shows, and its clicks, come from the first package; with Calm on
  // it shows a soft light in place of the confetti.
  const shown = [...new Set(d.nodes.map((n) => n.image).filter(Boolean))];
  const needed = [...shown, 'softGlow.png', 'play_btn_click.mp3', 'nextPreviousBtnClick.mp3', 'holdRing1.png', 'holdRing12.png'];
  const missing = needed.filter((f) => !files.includes(f));
  check(missing.length === 0, `the first package lacks ${missing}`);
  check(files.length < 30, `the first package holds ${files.length} files`);

  // The tap: its click and its press at once, with the rest still held back.
  const fingers = new Fingers(page);
  const mark = await evaluate(page, 'window.shapePuzzle.audioLog.length');
  const play = (d) => d.nodes.find((n) => n.image === 'btnPlay.png');
  const resting = play(d).scaleX;
  await fingers.tap(730, 195);
  d = await until(page, (d, resting) => d.nodes.find((n) => n.image === 'btnPlay.png').scaleX > resting * 1.5,
                  'the press of Play', resting);
  let calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(mark);
  check(calls[0] === 'play play_btn_click.mp3', `the tap's sound calls: ${calls}`);
  await waitFor(page, "document.body.classList.contains('waiting')", 'the ring over Play');
  const ring = await evaluate(page, `(() => { const r = document.getElementById('waiting').getBoundingClientRect();
    return [(r.left + r.right) / 2, (r.top + r.bottom) / 2]; })()`);
  const at = fingers.css(730, 195);
  check(Math.abs(ring[0] - at.x) < 2 && Math.abs(ring[1] - at.y) < 2, `the ring at ${ring}, Play at ${at.x},${at.y}`);

  // Hidden and shown while it waits: the notices reach the game at once.
  const {windowId} = await cdp.send('Browser.getWindowForTarget');
  await dump(page);
  const beforeHide = (await evaluate(page, 'window.shapePuzzle.audioLog')).length;
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await waitFor(page, "document.visibilityState === 'hidden'", 'the page hidden');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await waitFor(page, "document.visibilityState === 'visible'", 'the page shown');
  await dump(page);  // the log fills from the dumps
  calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(beforeHide);
  check(calls.join() === 'pause-music,pause-all,resume-music,resume-all', `hide and show while waiting: ${calls}`);
  d = await until(page, (d, t) => d.t > t + 0.5, 'frames while the rest is held', d.t);
  check(d.scene === 'HelloWorld', `left the main screen without the rest: ${d.scene}`);

  check(!(await evaluate(page, '!!window.Module.shapeRestIn')), 'the rest came before the checks of the wait');

  // The rest comes: the ring fills as it does, and level select opens by itself, in the very
  // task that hands the game the rest (not a frame or two later).
  await evaluate(page, `(() => { const restIn = Module._sp_rest_in;
    Module._sp_rest_in = () => { restIn(); window.shapePuzzle.sceneAtRestIn = window.shapePuzzle.dump().scene; }; })()`);
  const fractions = [];
  let early = {warmed: [], files: 0, fraction: 0};
  for (;;) {
    const p = await evaluate(page, 'new Promise((r) => setTimeout(() => r(window.shapePuzzle.restProgress.fraction || 0), 250))');
    if (fractions[fractions.length - 1] !== p) fractions.push(p);
    const seen = await evaluate(page, `window.Module.shapeRestIn ? null : {warmed: window.shapePuzzle.warmed.slice(),
      files: Module.FS.readdir('/assets').length, fraction: window.shapePuzzle.restProgress.fraction || 0}`);
    if (!seen) break;
    early = seen;
  }
  check(fractions.filter((f) => f > 0 && f < 1).length >= 3, `the ring hardly moved: ${fractions}`);
  check(fractions.every((f, i) => i === 0 || f >= fractions[i - 1]), `the ring went back: ${fractions}`);
  d = await until(page, (d) => d.scene === 'LevelScreen', 'level select once the rest is in');
  const atRestIn = await evaluate(page, 'window.shapePuzzle.sceneAtRestIn');
  check(atRestIn === 'LevelScreen', `the screen as the rest was handed over: ${atRestIn}`);
  check(!(await evaluate(page, "document.body.classList.contains('waiting')")), 'the ring stays on level select');
  const pictures = [...new Set(d.nodes.map((n) => n.image).filter(Boolean))];
  const cold = pictures.filter((f) => !early.warmed.includes(f));
  check(cold.length === 0 && early.fraction < 1, `not decoded before the last byte (at ${early.fraction}): ${cold}`);
  check(early.files > files.length + pictures.length, `only ${early.files} files written in before the last byte`);
  calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(mark);
  check(calls.filter((c) => c === 'play play_btn_click.mp3').length === 1 && calls.includes('play nextPreviousBtnClick.mp3'),
        `the way to level select: ${calls}`);
  check(await evaluate(page, "Module.FS.readdir('/assets').length") > 100, 'the rest is not in /assets');
  check(!page.consoleLines.some((l) => /pageerror|abort|cannot/i.test(l)), page.consoleLines.join('\n'));
});
