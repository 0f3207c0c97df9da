// A tab closed right after the drop that finishes a level keeps that level, even though
// IndexedDB had not got the file yet: here the page's save to IndexedDB waits on the tabs'
// lock, held for ever, which is what a tab closed inside the flush's own task leaves. A new tab
// still has the level (from the copy made in that task), and hands it on to IndexedDB. And a
// database that refuses the file shows as the game's "cannot save".
import {Fingers, check, dump, evaluate, gotoGame, openPage, run, until, waitFor} from './browser.mjs';

await run('web close after save', async ({server, browser}) => {
  const page = await openPage(browser, server.url + '?level=1', {touch: true});
  let d = await until(page, (d) => d.scene === 'Level1', 'level 1');
  await until(page, (d, t) => d.t >= t, 'the pieces at home', d.t + 2);
  await evaluate(page, `(navigator.locks.request('shape-puzzle-progress', () => new Promise(() => {})), 0)`);
  const fingers = new Fingers(page);
  await fingers.drag(85, 595, 755, 223, 60);
  await fingers.drag(85, 425, 568, 80, 60);
  await fingers.drag(85, 260, 790, 375, 60);
  await until(page, (d) => d.settings.Level1 === 1, 'level 1 stored');
  check(await evaluate(page, 'window.shapePuzzle.progress.saves') >= 1, 'the flush asked IndexedDB for nothing');
  check(await evaluate(page, 'window.shapePuzzle.progress.acknowledged') === 0, 'the held save went through');
  const again = await openPage(browser, null, {touch: true});  // the browser stays open
  await page.close();
  await again.bringToFront();

  await gotoGame(again, server.url);
  d = await dump(again);
  check(d.settings.Level1 === 1, `after the closed tab the settings are ${JSON.stringify(d.settings)}\n${again.consoleLines.join("\n")}`);
  check(await evaluate(again, 'window.shapePuzzle.progress.restored') === true, 'the level came from IndexedDB, not the copy');
  await waitFor(again, 'window.shapePuzzle.progress.acknowledged >= 1', 'the restored save in IndexedDB');
  check(await evaluate(again, 'window.shapePuzzle.progress.failed') === 0, 'a save failed');

  // IndexedDB alone has it now.
  await evaluate(again, 'localStorage.clear()');
  await gotoGame(again, server.url);
  d = await dump(again);
  check(d.settings.Level1 === 1, `from IndexedDB alone the settings are ${JSON.stringify(d.settings)}`);
  check(await evaluate(again, 'window.shapePuzzle.progress.restored') === false, 'a copy was restored after clearing it');
  check(!again.consoleLines.some((l) => /pageerror|abort/i.test(l)), again.consoleLines.join('\n'));

  // A database that refuses the file (full) is the game's "cannot save": level select shows its sign.
  const context = await browser.createBrowserContext();
  const full = await openPage(context, null, {touch: true});
  await full.evaluateOnNewDocument(() => {
    IDBObjectStore.prototype.put = function() { throw new DOMException('no room', 'QuotaExceededError'); };
  });
  await gotoGame(full, server.url + '?level=1');
  d = await until(full, (d) => d.scene === 'Level1', 'level 1');
  await until(full, (d, t) => d.t >= t, 'the pieces at home', d.t + 2);
  const hands = new Fingers(full);
  await hands.drag(85, 595, 755, 223, 60);
  await hands.drag(85, 425, 568, 80, 60);
  await hands.drag(85, 260, 790, 375, 60);
  await waitFor(full, 'window.shapePuzzle.progress.failed >= 1', 'the refused save');
  await full.keyboard.press('Escape');
  d = await until(full, (d) => d.scene === 'LevelScreen', 'level select');
  check(d.nodes.some((n) => n.image === 'saveSign.png'), 'no sign that progress cannot be saved');
  await context.close();
});
