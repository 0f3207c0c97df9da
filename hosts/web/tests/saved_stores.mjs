// What the page finds stored at the start. Progress saved by the earlier build (the runtime's
// IDBFS folder, and its localStorage copy) is imported into the page's own store and kept
// where it was. A copy that looks newer but is damaged never replaces the good file, and a
// star is kept from whichever store has it.
import {check, dump, evaluate, gotoGame, openPage, run, waitFor} from './browser.mjs';
import {settingsText, storedText, values} from './progress.mjs';

// Runs `body` on a page of the site's origin before the game has ever loaded there.
async function beforeTheGame(context, server, body) {
  const page = await openPage(context, null);
  await page.goto(server.url + 'nothing-here', {waitUntil: 'load'});
  await evaluate(page, `(${body})()`);
  return page;
}

await run('web saved stores', async ({server, browser}) => {
  {  // the earlier build's profile
    const context = await browser.createBrowserContext();
    const folder = settingsText({Level1: 1, Level3: 1}), copy = settingsText({Level4: 1});
    const page = await beforeTheGame(context, server, `async () => {
      const db = await new Promise((resolve) => {
        const q = indexedDB.open('/progress', 21);
        q.onupgradeneeded = () => q.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
        q.onsuccess = () => resolve(q.result);
      });
      const tx = db.transaction(['FILE_DATA'], 'readwrite'), store = tx.objectStore('FILE_DATA');
      store.put({timestamp: new Date(1000), mode: 16893}, '/progress');
      store.put({timestamp: new Date(2000), mode: 33206, contents: new TextEncoder().encode(${JSON.stringify(folder)})}, '/progress/settings');
      await new Promise((r) => { tx.oncomplete = r; });
      db.close();
      localStorage.setItem('shape-puzzle-settings', JSON.stringify({mtime: 1500, text: ${JSON.stringify(copy)}}));
    }`);
    await gotoGame(page, server.url);
    const d = await dump(page);
    check(d.settings.Level1 === 1 && d.settings.Level3 === 1 && d.settings.Level4 === 1,
          `from the earlier build's profile: ${JSON.stringify(d.settings)}\n${page.consoleLines.join('\n')}`);
    check(await evaluate(page, 'window.shapePuzzle.progress.imported') === true, 'not counted as imported');
    await waitFor(page, 'window.shapePuzzle.progress.acknowledged >= 1', 'the import saved');
    const stored = values(await storedText(page));
    check(stored.Level1 === 1 && stored.Level3 === 1 && stored.Level4 === 1, `the store after the import: ${JSON.stringify(stored)}`);
    const old = await evaluate(page, `new Promise((resolve) => {
      const q = indexedDB.open('/progress');
      q.onsuccess = () => {
        const g = q.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/progress/settings');
        g.onsuccess = () => { resolve(new TextDecoder().decode(g.result.contents)); q.result.close(); };
      };
    })`);
    check(old === folder, 'the earlier build\'s folder was changed');
    // Once imported, the page's own store is what counts: a reload is the same game.
    await gotoGame(page, server.url);
    check(await evaluate(page, 'window.shapePuzzle.progress.imported') === false, 'imported a second time');
    check((await dump(page)).settings.Level3 === 1, 'level 3 lost after the import');
    await context.close();
  }

  // A newer copy that is damaged, or that lacks a star: the good file and every star stay.
  const good = settingsText({Level1: 1, Level3: 1});
  const damaged = settingsText({Level1: 1, Level3: 1}).replace('Level3 1', 'Level3 0');
  const cases = [
    ['a damaged copy', damaged, {Level1: 1, Level3: 1}],
    ['a whole copy without level 3', settingsText({Level1: 1, Level5: 1}), {Level1: 1, Level3: 1, Level5: 1}],
    ['a copy that is not settings at all', 'hello', {Level1: 1, Level3: 1}],
  ];
  for (const [what, copy, expected] of cases) {
    const context = await browser.createBrowserContext();
    const page = await beforeTheGame(context, server, `async () => {
      const db = await new Promise((resolve) => {
        const q = indexedDB.open('shape-puzzle-progress', 1);
        q.onupgradeneeded = () => q.result.createObjectStore('files');
        q.onsuccess = () => resolve(q.result);
      });
      const tx = db.transaction(['files'], 'readwrite');
      tx.objectStore('files').put({format: 1, text: ${JSON.stringify(good)}, saved: 1000}, 'settings');
      await new Promise((r) => { tx.oncomplete = r; });
      db.close();
      localStorage.setItem('shape-puzzle-settings', JSON.stringify({format: 1, text: ${JSON.stringify(copy)}, saved: Date.now()}));
    }`);
    await gotoGame(page, server.url);
    const d = await dump(page);
    for (const [k, v] of Object.entries(expected)) check(d.settings[k] === v, `${what}: the game has ${JSON.stringify(d.settings)}`);
    // What the store holds once the saves the start asked for have landed.
    const landed = 'window.shapePuzzle.progress.saves === window.shapePuzzle.progress.acknowledged + window.shapePuzzle.progress.failed';
    await waitFor(page, landed, `${what}: the start's saves`);
    await page.reload({waitUntil: 'load'});
    await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game again');
    await waitFor(page, landed, `${what}: the saves after the reload`);
    const stored = values(await storedText(page));
    for (const [k, v] of Object.entries(expected)) check(stored[k] === v, `${what}: the store has ${JSON.stringify(stored)}`);
    await context.close();
  }
});
