// The first download holds only the main screen's files; the rest comes after the first frame.
// With the second package held back, the main screen runs and draws from its files alone, and
// a tap, a hide and a show wait; once the rest is in they reach the game in their order.
import {Fingers, check, dump, evaluate, openPage, run, until, waitFor} from './browser.mjs';

await run('web rest later', async ({server, browser}) => {
  const page = await openPage(browser, null, {touch: true});
  const held = [];
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('/shape-puzzle-rest.data') ? held.push(r) : r.continue()));
  await page.goto(server.url, {waitUntil: 'load'});
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');

  let d = await until(page, (d) => d.t >= 1.0, 'the main screen running');
  check(held.length > 0, 'the second package was never asked for');
  check(d.scene === 'HelloWorld', `the game starts on ${d.scene}`);
  const files = await evaluate(page, "FS.readdir('/assets').filter((f) => f[0] !== '.')");
  check(files.length === 6, `the first package holds ${files.length} files: ${files}`);
  // Everything the main screen shows comes from the first package.
  const shown = [...new Set(d.nodes.map((n) => n.image).filter(Boolean))];
  const missing = shown.filter((f) => !files.includes(f));
  check(missing.length === 0, `the main screen shows files it does not have: ${missing}`);

  const fingers = new Fingers(page);
  const mark = await evaluate(page, 'window.shapePuzzle.audioLog.length');
  await fingers.tap(730, 195);
  const cdp = await page.createCDPSession();
  const {windowId} = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await waitFor(page, "document.visibilityState === 'hidden'", 'the page hidden');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await waitFor(page, "document.visibilityState === 'visible'", 'the page shown');
  d = await until(page, (d, t) => d.t > t + 0.5, 'frames while the rest is held', d.t);
  check(d.scene === 'HelloWorld', `the held tap reached the game: ${d.scene}`);
  const early = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(mark);
  check(early.length === 0, `sound calls before the rest is in: ${early}`);

  for (const r of held) await r.continue();
  d = await until(page, (d) => d.scene === 'LevelScreen', 'level select once the rest is in');
  const calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(mark);
  check(calls.slice(0, 5).join() === 'play play_btn_click.mp3,pause-music,pause-all,resume-music,resume-all',
        `held input out of order: ${calls}`);
  check(await evaluate(page, "FS.readdir('/assets').length") > 100, 'the rest is not in /assets');
  check(!page.consoleLines.some((l) => /pageerror|abort|cannot/i.test(l)), page.consoleLines.join('\n'));
});
