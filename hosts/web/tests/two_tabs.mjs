// Two tabs of the game at once each finish a level: neither erases the other's, the open tab
// picks up the other's star, and a new tab has both. With the Web Locks API and without it.
// Then a save held up by another tab's lock: two flushes meanwhile both reach both stores, and
// a rewrite of the file at the same length and time is saved too.
import {Fingers, check, dump, evaluate, gotoGame, openPage, run, until, waitFor} from './browser.mjs';
import {copyText, finishLevel, settingsText, storedText, values} from './progress.mjs';

await run('web two tabs', async ({server, browser}) => {
  for (const locks of [true, false]) {
    const context = await browser.createBrowserContext();
    const open = async (url) => {
      const page = await openPage(context, null, {touch: true});
      if (!locks) await page.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined}));
      await gotoGame(page, url);
      return page;
    };
    const what = locks ? 'with Web Locks' : 'without Web Locks';
    const a = await open(server.url + '?level=1'), b = await open(server.url + '?level=2');
    await finishLevel(a, 1);
    await finishLevel(b, 2);
    await waitFor(a, 'window.shapePuzzle.progress.acknowledged >= 1', 'tab A saved');
    await waitFor(b, 'window.shapePuzzle.progress.acknowledged >= 1', 'tab B saved');
    await until(a, (d) => d.settings.Level2 === 1, `${what}: tab A picks up level 2`);
    const c = await open(server.url);
    const d = await dump(c);
    check(d.settings.Level1 === 1 && d.settings.Level2 === 1, `${what}: a new tab has ${JSON.stringify(d.settings)}`);
    const stored = values(await storedText(c));
    check(stored.Level1 === 1 && stored.Level2 === 1, `${what}: the store has ${JSON.stringify(stored)}`);
    for (const p of [a, b, c]) check(!p.consoleLines.some((l) => /pageerror|abort/i.test(l)), p.consoleLines.join('\n'));
    await context.close();
  }

  // The held sync. A second save comes while the first waits: the file rewritten as a flush
  // would, then any input (the page checks the file after each).
  const context = await browser.createBrowserContext();
  const holder = await openPage(context, server.url);
  await evaluate(holder, `(navigator.locks.request('shape-puzzle-progress', () => new Promise((r) => { window.release = r; })), 0)`);
  const page = await openPage(context, server.url + '?level=1', {touch: true});
  await finishLevel(page, 1);
  const rewrite = async (text, sameTime) => {
    await evaluate(page, `(() => {
      const path = '/progress/settings', before = Module.FS.stat(path).mtime;
      Module.FS.writeFile(path, ${JSON.stringify(text)});
      if (${sameTime}) Module.FS.utime(path, before.getTime(), before.getTime());
    })()`);
    await new Fingers(page).tap(512, 740);
  };
  const first = values(await evaluate(page, "Module.FS.readFile('/progress/settings', {encoding: 'utf8'})"));
  const second = settingsText({...first, 'parents.volume': 1});
  await rewrite(second, false);
  await waitFor(page, 'window.shapePuzzle.progress.copied >= 2', 'the second save\'s copy');
  check(await copyText(page) === second, 'the copy during the held sync is not the second save');
  check(await evaluate(page, 'window.shapePuzzle.progress.acknowledged') === 0, 'a save went past the held lock');
  await evaluate(holder, 'window.release(), 0');
  await waitFor(page, 'window.shapePuzzle.progress.acknowledged >= 2', 'both saves after the held sync');
  check(await storedText(page) === second, `after the held sync the store has ${await storedText(page)}`);
  check(await evaluate(page, 'window.shapePuzzle.progress.failed') === 0, 'a save failed');

  // Same length, same time, other bytes: saved all the same.
  for (const volume of [2, 1]) {
    const text = settingsText({...first, 'parents.volume': volume});
    const saves = await evaluate(page, 'window.shapePuzzle.progress.saves');
    await rewrite(text, true);
    await waitFor(page, `window.shapePuzzle.progress.saves > ${saves} && window.shapePuzzle.progress.acknowledged >= window.shapePuzzle.progress.saves`, 'the rewrite saved');
    check(await storedText(page) === text, `the store missed the rewrite to volume ${volume}: ${await storedText(page)}`);
    check(await copyText(page) === text, `the copy missed the rewrite to volume ${volume}`);
  }
  await context.close();
});
