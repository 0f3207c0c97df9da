// After one visit the service worker holds every file: with the server gone and the network
// emulated off, a reload loads the game and it plays.
import {Fingers, check, evaluate, gotoGame, openPage, run, until, waitFor} from './browser.mjs';

await run('web offline', async ({server, browser}) => {
  const page = await openPage(browser, server.url, {touch: true});
  await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the service worker to take the page');
  const cached = await evaluate(page, `(async () => {
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('shape-puzzle-')));
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  })()`);
  for (const f of ['/', '/shape-puzzle.js', '/shape-puzzle.wasm', '/shape-puzzle.data', '/manifest.webmanifest', '/icon.png'])
    check(cached.includes(f), `${f} is not cached: ${cached}`);

  server.stop();
  await page.setOfflineMode(true);
  await gotoGame(page, server.url + '?level=2');
  const d = await until(page, (d) => d.scene === 'Level2', 'level 2 offline');
  await until(page, (d, t) => d.t >= t, 'the pieces at home', d.t + 2);
  // A piece picked up and dropped on the board goes home with its sound: the game plays.
  const fingers = new Fingers(page);
  await fingers.drag(85, 595, 500, 500, 30);
  await until(page, () => window.shapePuzzle.audioLog.includes('play wrongShape.mp3'), 'a wrong drop offline');
  check(!page.consoleLines.some((l) => /pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
});
