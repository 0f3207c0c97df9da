// What makes a tablet's browser feel like an app, with real touches on emulated devices: a phone
// held upright pauses the game under the turn-the-phone picture and turning it goes on where it
// was; the full-screen button enters and leaves full screen and lies over none of the game's
// buttons (and an installed app has none); the screen wake lock is held in a level only, let
// go when the tab hides, the phone is held upright or the game rests, and taken again on return.
import {Fingers, check, dump, evaluate, gotoGame, openPage, run, until, waitFor} from './browser.mjs';

const phoneUpright = {width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true};
const phoneTurned = {...phoneUpright, width: 844, height: 390};
const visible = (page, id) => evaluate(page, `(() => { const e = document.getElementById('${id}');
  return !!e && getComputedStyle(e).display !== 'none'; })()`);
// Game time while nothing else moves it: the page's own timers run while frames may not.
const timeAfterAWhile = async (page) => {
  await evaluate(page, 'new Promise((r) => setTimeout(r, 300))');
  return (await dump(page)).t;
};

await run('web page furniture', async ({server, browser}) => {
  const cdp = async (page) => page.createCDPSession();

  // ---- upright and turned ----
  {
    const page = await openPage(browser, null);
    await page.setViewport(phoneUpright);
    await page.goto(server.url, {waitUntil: 'load'});
    await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.furnished', 'the game to start');
    check(await visible(page, 'upright'), 'no picture on a phone held upright');
    check(await evaluate(page, "document.body.classList.contains('drawn')"), 'the board under the picture was never drawn');
    const held = (await dump(page)).t;
    check(await timeAfterAWhile(page) === held, 'the game ran while upright');
    // The picture takes the touches: the board beneath never sees them.
    const fingers = new Fingers(page, 390, 844);
    await fingers.tap(730, 195);
    await page.setViewport(phoneTurned);
    await waitFor(page, "!document.body.classList.contains('upright')", 'the picture to go');
    check(!(await visible(page, 'upright')), 'the picture stays on a turned phone');
    let d = await until(page, (d, t) => d.t > t + 0.5, 'the game going on', held);
    check(d.scene === 'HelloWorld', `a touch on the picture reached the board: ${d.scene}`);
    // Mid-game: held upright again, it pauses where it is, and goes on from there.
    const turned = new Fingers(page, 844, 390);
    await turned.tap(730, 195);
    d = await until(page, (d) => d.scene === 'LevelScreen', 'level select on the turned phone');
    await page.setViewport(phoneUpright);
    await waitFor(page, "document.body.classList.contains('upright')", 'the picture again');
    const paused = (await dump(page)).t;
    check(await timeAfterAWhile(page) === paused, 'the game ran while upright mid-game');
    const calls = await evaluate(page, 'window.shapePuzzle.audioLog.slice(-2)');
    check(calls.join() === 'pause-music,pause-all', `held upright, the sound: ${calls}`);
    await page.setViewport(phoneTurned);
    d = await until(page, (d, t) => d.t > t, 'the game going on again', paused);
    check(d.scene === 'LevelScreen' && d.t < paused + 0.5, `after turning: ${d.scene} at ${d.t} (paused at ${paused})`);
    await page.close();
  }

  // ---- the full-screen button ----
  {
    const page = await openPage(browser, null, {width: 1280, height: 800, touch: true});
    // When the button comes: built before the first frame, it would hold the start up.
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (!window.buttonCame && document.getElementById('fullscreen')) window.buttonCame = performance.now();
      }).observe(document, {childList: true, subtree: true});
    });
    await gotoGame(page, server.url);
    const came = await evaluate(page, '[window.buttonCame, window.shapePuzzle.firstFrame]');
    check(came[0] > came[1], `the button came before the first frame: at ${came[0]}, the frame at ${came[1]} ms`);
    const fingers = new Fingers(page, 1280, 800);
    const button = await evaluate(page, `(() => { const b = document.getElementById('fullscreen');
      const r = b.getBoundingClientRect(); return {label: b.getAttribute('aria-label'), text: b.textContent,
      left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })()`);
    check(button.label === 'Full screen' && button.text.trim() === '', `the button: ${JSON.stringify(button)}`);
    check(button.right > 1280 - 48 && button.top < 48 && button.right - button.left <= 48, `not a small button in the top-right corner: ${JSON.stringify(button)}`);
    // Its box in design units lies over none of the game's sprites but the background, on
    // every screen a child reaches.
    const box = {minX: button.left * 1024 / 1280, maxX: button.right * 1024 / 1280,
                 minY: (800 - button.bottom) * 768 / 800, maxY: (800 - button.top) * 768 / 800};
    const clear = async (where) => {
      const d = await dump(page);
      const over = d.nodes.filter((n) => n.kind === 'sprite' && n.z > 0 && n.bbox[0] <= box.maxX && n.bbox[2] >= box.minX &&
                                  n.bbox[1] <= box.maxY && n.bbox[3] >= box.minY);
      check(over.length === 0, `${where}: the button lies over ${JSON.stringify(over)}`);
    };
    await until(page, (d) => d.t >= 1.0, 'the Play button');
    await clear('the main screen');
    const tapButton = async () => {
      const s = await cdp(page);
      const at = {x: (button.left + button.right) / 2, y: (button.top + button.bottom) / 2, id: 0};
      await s.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [at]});
      await s.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    };
    await tapButton();
    await waitFor(page, 'document.fullscreenElement === document.documentElement', 'full screen');
    check(await evaluate(page, 'window.shapePuzzle.fullscreen === true'), 'the page did not see full screen');
    check((await dump(page)).scene === 'HelloWorld', 'the button press reached the game');
    await tapButton();
    await waitFor(page, '!document.fullscreenElement', 'full screen left');
    await fingers.tap(730, 195);
    await until(page, (d) => d.scene === 'LevelScreen', 'level select');
    await clear('level select');
    await fingers.tap(200, 565);
    await until(page, (d) => d.scene === 'Level1', 'level 1');
    await clear('level 1');
    await fingers.tap(950, 630);
    await until(page, (d) => d.scene === 'LevelScreen', 'level select again');
    await page.close();

    // An installed app is full screen already: no button. This Chromium emulates no display
    // mode, so the page is told as the installed app's browser would tell it.
    const app = await openPage(browser, null);
    await app.evaluateOnNewDocument(() => {
      const media = window.matchMedia.bind(window);
      window.matchMedia = (q) => (/display-mode:\s*fullscreen/.test(q) ? {matches: true, media: q} : media(q));
    });
    await app.goto(server.url, {waitUntil: 'load'});
    await waitFor(app, 'window.shapePuzzle && window.shapePuzzle.furnished', 'the installed app to start');
    check(await evaluate(app, "window.shapePuzzle.installed && !document.getElementById('fullscreen')"), 'an installed app shows the button');
    await app.close();
  }

  // ---- the screen kept awake ----
  {
    const context = browser.defaultBrowserContext();
    await context.overridePermissions(server.url, ['wake-lock']).catch(() => {});
    const page = await openPage(browser, server.url, {width: 1024, height: 768, touch: true});
    const fingers = new Fingers(page);
    const awake = () => evaluate(page, 'window.shapePuzzle.awake');
    await until(page, (d) => d.t >= 1.0, 'the Play button');
    check(!(await awake()).held, 'the main screen keeps the screen awake');
    await fingers.tap(730, 195);
    await until(page, (d) => d.scene === 'LevelScreen', 'level select');
    await fingers.tap(200, 565);
    await until(page, (d) => d.scene === 'Level1', 'level 1');
    await waitFor(page, 'window.shapePuzzle.awake.held', 'the wake lock in a level');

    const s = await cdp(page);
    const {windowId} = await s.send('Browser.getWindowForTarget');
    await s.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
    await waitFor(page, "document.visibilityState === 'hidden' && !window.shapePuzzle.awake.held", 'the lock let go when hidden');
    await s.send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'normal'}});
    await waitFor(page, 'window.shapePuzzle.awake.held && window.shapePuzzle.awake.taken === 2', 'the lock taken again on return');

    await page.setViewport({width: 768, height: 1024, hasTouch: true});
    await waitFor(page, '!window.shapePuzzle.awake.held', 'the lock let go when upright');
    await page.setViewport({width: 1024, height: 768, hasTouch: true});
    await waitFor(page, 'window.shapePuzzle.awake.held', 'the lock taken again when turned');

    await fingers.tap(950, 630);
    await until(page, (d) => d.scene === 'LevelScreen', 'back on level select');
    await waitFor(page, '!window.shapePuzzle.awake.held', 'the lock let go out of the level');
    check(!page.consoleLines.some((l) => /pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
    await page.close();

    // Nobody plays for three minutes: the game rests and the screen may go dark; the next
    // touch wakes it, and the lock is taken again. On the test clock, in a small window so
    // that the frames draw quickly.
    const idle = await openPage(browser, server.url + '?test&level=1', {width: 256, height: 192});
    await waitFor(idle, 'window.shapePuzzle.awake.held', 'the wake lock in a level on the test clock');
    await evaluate(idle, 'window.shapePuzzle.runScript("wait 185")');
    check(!(await evaluate(idle, 'window.shapePuzzle.awake.held')), 'the lock is held while the game rests');
    await evaluate(idle, 'window.shapePuzzle.runScript("tap 500 400")');
    await waitFor(idle, 'window.shapePuzzle.awake.held && window.shapePuzzle.awake.taken === 2', 'the lock taken again after the rest');
  }
});
