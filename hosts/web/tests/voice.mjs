// The voices come one package a language, only once a parent turns Voice on: the first visit
// fetches none. With Voice on, the browser's language's package comes in the background and
// the game speaks; the service worker keeps it, so offline after that the game still speaks.
import {Fingers, check, dump, evaluate, gotoGame, openPage, openParents, run, until, waitFor} from './browser.mjs';

const nodeOf = (d, image) => d.nodes.find((n) => n.image === image);

await run('web voice', async ({server, browser}) => {
  const page = await openPage(browser, null, {touch: true});
  const voiceRequests = [];
  page.on('request', (r) => { if (/shape-puzzle-voice-/.test(r.url())) voiceRequests.push(new URL(r.url()).pathname); });
  await gotoGame(page, server.url);
  await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the service worker to take the page');
  await until(page, (d, t) => d.t >= t, 'the main screen a while', 2);
  check(voiceRequests.length === 0, `voices fetched with Voice off: ${voiceRequests}`);
  const cachedBefore = await evaluate(page, `(async () => {
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('shape-puzzle-')));
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  })()`);
  check(!cachedBefore.some((f) => /voice/.test(f)), `the worker keeps voices nobody asked for: ${cachedBefore}`);

  // Through the parents' gate to the Voice row (the second page of rows).
  const fingers = new Fingers(page);
  await openParents(page, fingers);
  await fingers.tap(930, 700);
  const rows = await until(page, (d) => d.nodes.some((n) => n.image === 'parentsRow_voice_off.png'), 'the Voice row');
  const voiceRow = nodeOf(rows, 'parentsRow_voice_off.png');
  await fingers.tap(voiceRow.x, voiceRow.y);
  await until(page, (d) => d.settings['parents.voice'] === 1, 'Voice on');
  check(voiceRequests.length === 0, `voices fetched before a line was asked for: ${voiceRequests}`);

  // Back to the main screen: its greeting asks for the English lines (the browser's language).
  await fingers.tap(70, 690);
  await waitFor(page, 'window.shapePuzzle.voicePackages.includes("en")', 'the English voices');
  check(voiceRequests.join() === '/shape-puzzle-voice-en.data', `fetched: ${voiceRequests}`);
  const kept = () => evaluate(page, `(async () => {
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('shape-puzzle-')));
    return !!(await cache.match(location.origin + '/shape-puzzle-voice-en.data'));
  })()`);
  for (const deadline = Date.now() + 30000; !(await kept());)
    check(Date.now() < deadline, 'the worker did not keep the English voices');

  // Offline: the stored Voice fetches the package at start, from the worker; the game speaks.
  server.stop();
  await page.setOfflineMode(true);

  await gotoGame(page, server.url);
  await waitFor(page, 'window.shapePuzzle.voicePackages.includes("en")', 'the English voices offline');
  await fingers.tap(730, 195);  // Play: level select says its prompt
  await waitFor(page, `window.shapePuzzle.dump() && window.shapePuzzle.audioLog.includes('play voice/en/pick_picture.mp3')`,
                'the level select prompt offline');
  const d = await dump(page);
  check(d.scene === 'LevelScreen', `offline the game went to ${d.scene}`);
  check(!page.consoleLines.some((l) => /pageerror|abort|cannot load the en/i.test(l)), page.consoleLines.join('\n'));
});
