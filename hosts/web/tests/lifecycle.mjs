// The page's life as a tablet sees it: a hidden page is the background notice and a shown one
// the foreground notice, in the game's order, with sound paused and resumed and no frame run
// while hidden; the canvas is sharp at the device pixel ratio and follows a resize, touches
// landing where they are drawn; Escape and the history's back are the Back key; a drawing
// context lost (and given back) before or after the start.
import {Fingers, PNG, check, dump, evaluate, openPage, run, until, waitFor} from './browser.mjs';

const audio = async (page, from) => (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(from);

await run('web lifecycle', async ({server, browser}) => {
  const page = await openPage(browser, server.url, {ratio: 2, touch: true});
  const fingers = new Fingers(page);
  const canvas = () => evaluate(page, '[document.getElementById("canvas").width, document.getElementById("canvas").height]');
  check((await canvas()).join() === '2048,1536', `the canvas at ratio 2 is ${await canvas()}`);

  // Level select, then hidden: background, sound paused, game time stands still.
  await until(page, (d) => d.t >= 1.0, 'the Play button');
  await fingers.tap(730, 195);
  await until(page, (d) => d.scene === 'LevelScreen', 'level select');
  await waitFor(page, "window.shapePuzzle.audioContext.state === 'running'", 'sound to run');
  const cdp = await page.createCDPSession();
  const {windowId} = await cdp.send('Browser.getWindowForTarget');
  let d = await dump(page);
  const mark = await evaluate(page, 'window.shapePuzzle.audioLog.length');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await waitFor(page, "document.visibilityState === 'hidden'", 'the page hidden');
  const hiddenAt = (await dump(page)).t;
  check((await audio(page, mark)).join() === 'pause-music,pause-all', `going hidden: ${await audio(page, mark)}`);
  await waitFor(page, "window.shapePuzzle.audioContext.state === 'suspended'", 'sound to pause');
  // Timers still fire in a hidden page; frames must not.
  await evaluate(page, 'new Promise((r) => setTimeout(r, 300))');
  check((await dump(page)).t === hiddenAt, 'game time ran while hidden');

  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await waitFor(page, "document.visibilityState === 'visible'", 'the page shown');
  d = await until(page, (d, t) => d.t > t, 'frames again', hiddenAt);
  check((await audio(page, mark)).join() === 'pause-music,pause-all,resume-music,resume-all',
        `coming back: ${await audio(page, mark)}`);
  await waitFor(page, "window.shapePuzzle.audioContext.state === 'running'", 'sound to resume');

  // The context lost and restored: the same picture again, every image and program made anew.
  await nextFrames(page);
  const before = PNG.sync.read(await page.screenshot());
  await evaluate(page, 'window.shapeLoseContext = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context"), shapeLoseContext.loseContext()');
  await waitFor(page, 'document.getElementById("canvas").getContext("webgl").isContextLost()', 'the context lost');
  await evaluate(page, 'shapeLoseContext.restoreContext()');
  await waitFor(page, '!document.getElementById("canvas").getContext("webgl").isContextLost()', 'the context back');
  await nextFrames(page);
  const after = PNG.sync.read(await page.screenshot());
  let off = 0;
  for (let i = 0; i < before.data.length; i += 4)
    if (Math.abs(before.data[i] - after.data[i]) + Math.abs(before.data[i + 1] - after.data[i + 1]) > 48) ++off;
  check(off / (before.width * before.height) < 0.01, `after a lost context ${off} pixels differ`);

  // Leaving gives the context up as the navigation starts (page/index.html); a navigation
  // called off (here a 204) gives it back, and the same picture is drawn again.
  await page.setRequestInterception(true);
  const calledOff = (request) => (request.url().endsWith('/called-off') ? request.respond({status: 204}) : request.continue());
  page.on('request', calledOff);
  await evaluate(page, 'window.shapeLostAt = null, document.getElementById("canvas").addEventListener("webglcontextlost", () => { window.shapeLostAt = performance.now(); }), location.href = "called-off"');
  await waitFor(page, 'window.shapeLostAt !== null', 'the context given up on leaving', 8000);
  await waitFor(page, '!document.getElementById("canvas").getContext("webgl").isContextLost()', 'the context back once the navigation was called off', 8000);
  page.off('request', calledOff);
  await page.setRequestInterception(false);
  check(!page.url().endsWith('called-off'), `the page left for ${page.url()}`);
  await nextFrames(page);
  const stayed = PNG.sync.read(await page.screenshot());
  off = 0;
  for (let i = 0; i < before.data.length; i += 4)
    if (Math.abs(before.data[i] - stayed.data[i]) + Math.abs(before.data[i + 1] - stayed.data[i + 1]) > 48) ++off;
  check(off / (before.width * before.height) < 0.01, `after a navigation called off ${off} pixels differ`);

  // A smaller window at ratio 1.5: a new surface of the new size, and a tap on the drawn
  // level 5 button opens level 5.
  await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1.5, hasTouch: true});
  await waitFor(page, 'document.getElementById("canvas").width === 1200', 'the canvas to follow');
  check((await canvas()).join() === '1200,900', `after the resize the canvas is ${await canvas()}`);
  await nextFrames(page);
  const small = new Fingers(page, 800, 600);
  const five = (await dump(page)).nodes.filter((n) => n.image === 'level5.png')[0];
  check(five, 'no level 5 button');
  await small.tap(five.x, five.y);
  d = await until(page, (d) => d.scene === 'Level5', 'level 5 from a tap in the resized window');

  // A piece in the finger when the page is hidden goes home: the finger ended as cancelled.
  d = await until(page, (d, t) => d.t >= t, 'the pieces at home', d.t + 2);
  const top = d.nodes.filter((n) => /^sh\d+_5\.png$/.test(n.image || '')).sort((a, b) => b.y - a.y)[0];
  await small.start(0, top.x, top.y);
  await small.slide(0, 500, 400, 10);
  // (touch positions reach the page in whole CSS pixels)
  const near = (n) => Math.abs(n.x - 500) < 2 && Math.abs(n.y - 400) < 2;
  check((await dump(page)).nodes.some((n) => n.image === top.image && near(n)), 'the piece is not in hand');
  const inHand = await evaluate(page, 'window.shapePuzzle.audioLog.length');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
  await waitFor(page, "document.visibilityState === 'hidden'", 'the page hidden');
  await cdp.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
  await waitFor(page, "document.visibilityState === 'visible'", 'the page shown');
  d = await until(page, (d, img) => d.nodes.some((n) => n.image === img && n.x < 480), 'the piece on its way home', top.image);
  await small.end(0);  // the finger that the page no longer knows lifts: nothing happens
  await nextFrames(page);
  const since = await audio(page, inHand);
  check(!since.includes('play wrongShape.mp3') && !since.includes('play rightShape.mp3'), `a cancelled drag dropped: ${since}`);

  // Escape goes back to level select; the history's back (a phone's back gesture) goes on to
  // the main screen and the page stays.
  await page.keyboard.press('Escape');
  await until(page, (d) => d.scene === 'LevelScreen', 'level select after Escape');
  const url = page.url();
  await evaluate(page, 'history.back()');
  await until(page, (d) => d.scene === 'HelloWorld', 'the main screen after the back gesture');
  check(page.url() === url, `the back gesture left the page for ${page.url()}`);
  check((await evaluate(page, 'history.length')) >= 2, 'the guard entry is gone');

  // A context the browser takes back before the game has started (a browser starting up does
  // that): the game still starts drawing, on a new one.
  const context = await browser.createBrowserContext();
  const early = await openPage(context, null);
  await early.evaluateOnNewDocument(() => {
    const make = HTMLCanvasElement.prototype.getContext;
    let first = true;
    HTMLCanvasElement.prototype.getContext = function(...args) {
      const gl = make.apply(this, args);
      if (gl && first) {
        first = false;
        gl.getExtension('WEBGL_lose_context').loseContext();
      }
      return gl;
    };
  });
  await early.goto(server.url, {waitUntil: 'load'});
  await waitFor(early, 'window.shapePuzzle && window.shapePuzzle.firstFrame', 'the first frame after an early lost context');
  await nextFrames(early);
  const shot = PNG.sync.read(await early.screenshot());
  let sky = 0;  // the main screen is mostly blue sky
  for (let i = 0; i < shot.data.length; i += 4) if (shot.data[i + 2] > shot.data[i] + 40) ++sky;
  check(sky / (shot.width * shot.height) > 0.2, `after an early lost context only ${sky} pixels show the sky`);
  await context.close();
});

async function nextFrames(page) {
  await evaluate(page, 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r())))');
}
