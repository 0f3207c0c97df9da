// The parents' corner in the language in use: its words come one package a language, fetched
// in the background once the rest is in, never with English. Chosen on the Language row, a
// language's words come and the screen takes them at once. With German the browser's language
// the package comes once, the gate and the parents' screen show German pictures, and the
// service worker keeps it, so offline after that they still do; a language whose words never
// came shows the English pictures, never a missing one.
import {Fingers, check, evaluate, gotoGame, openPage, openParents, run, until, waitFor} from './browser.mjs';

const nodeOf = (d, image) => d.nodes.find((n) => n.image === image);
const wordsOf = (d) => d.nodes.map((n) => n.image).filter((i) => /^(parentsTitle|parentsRow_|gateQuestion)/.test(i));

// Both pages of rows, every picture with words in `lang` ('_de').
async function checkParents(page, fingers, first, lang) {
  const pages = [first];
  await fingers.tap(930, 700);
  pages.push(await until(page, (d) => d.nodes.some((n) => /^parentsRow_voice_/.test(n.image)), 'the second page'));
  for (const d of pages) {
    const words = wordsOf(d);
    check(words.length >= 5, `too few rows: ${words}`);
    const wrong = words.filter((i) => !i.endsWith(`${lang}.png`));
    check(!wrong.length, `not in "${lang}": ${wrong}`);
  }
  return pages[1];
}

// The words packages `page` asks for, in order; how often it asked for one language's, and
// how often one came from the network rather than from the service worker.
function watchWords(page) {
  const fetched = [], network = [];
  page.on('request', (r) => { if (/shape-puzzle-words-/.test(r.url())) fetched.push(new URL(r.url()).pathname); });
  page.on('response', (r) => { if (/shape-puzzle-words-/.test(r.url()) && !r.fromServiceWorker()) network.push(new URL(r.url()).pathname); });
  fetched.asked = (lang) => fetched.filter((p) => p === `/shape-puzzle-words-${lang}.data`).length;
  fetched.fromNetwork = (lang) => network.filter((p) => p === `/shape-puzzle-words-${lang}.data`).length;
  return fetched;
}

await run('web words', async ({server, browser}) => {
  {
    // English: the rest has its words; nothing is fetched. German chosen on the Language row
    // comes then, and the screen turns German as soon as it is in, without being left.
    const context = await browser.createBrowserContext();
    const page = await openPage(context, null, {touch: true});
    const fetched = watchWords(page);
    const fingers = new Fingers(page);
    await gotoGame(page, server.url);
    await waitFor(page, 'window.shapePuzzle.restIn', 'the rest of the files');
    await until(page, (d, t) => d.t >= t, 'the main screen a while', 2);
    check(fetched.length === 0, `words fetched in English: ${fetched}`);
    await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the service worker to take the page');
    let d = await openParents(page, fingers);
    check(nodeOf(d, 'parentsTitle.png'), `no English title: ${wordsOf(d)}`);
    await fingers.tap(930, 700);
    for (const shows of ['device', 'en']) {  // two touches: English, then Deutsch
      const row = (await until(page, (d, s) => d.nodes.some((n) => n.image === `parentsRow_language_${s}.png`), `the Language row on ${shows}`, shows))
        .nodes.find((n) => n.image === `parentsRow_language_${shows}.png`);
      await fingers.tap(row.x, row.y);
    }
    d = await until(page, (d) => d.nodes.some((n) => n.image === 'parentsTitle_de.png'), 'the screen in German');
    check(nodeOf(d, 'parentsRow_language_de_de.png'), `the Language row not in German: ${wordsOf(d)}`);
    check(fetched.asked('de') === 1 && fetched.asked('en') === 1 && fetched.length === 2, `fetched: ${fetched}`);
    check(!page.consoleLines.some((l) => /placeholder|pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
    await context.close();
  }

  // German, the browser's language: its words come once the rest is in, and the whole corner
  // is in German.
  const page = await openPage(browser, null, {touch: true});
  const fetched = watchWords(page);
  const asked = fetched.asked;
  const fingers = new Fingers(page);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', {get: () => ['de-DE', 'de']});
    Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});
  });
  // A first visit: words that came before the worker took the page are asked for once more,
  // through it (the browser's cache answers), to be kept; they are written in once.
  await gotoGame(page, server.url);
  await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the service worker to take the page');
  await waitFor(page, 'window.shapePuzzle.wordsPackages.includes("de")', 'the German words');
  const once = async () => fetched.every((p) => p === '/shape-puzzle-words-de.data') &&
      asked('de') === 1 + fetched.fromNetwork('de') && (await evaluate(page, 'window.shapePuzzle.wordsPackages.join()')) === 'de';
  for (const deadline = Date.now() + 30000; !(await once());)
    check(Date.now() < deadline, `fetched: ${fetched}, through the worker: ${asked('de') - fetched.fromNetwork('de')}`);
  let d = await openParents(page, fingers, '_de');
  check(nodeOf(d, 'parentsTitle_de.png'), `no German title: ${wordsOf(d)}`);
  await checkParents(page, fingers, d, '_de');
  const kept = (lang) => evaluate(page, `(async () => {
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('shape-puzzle-')));
    return !!(await cache.match(location.origin + '/shape-puzzle-words-${lang}.data'));
  })()`);
  // The gate also brought the Language row's English pictures of the other languages; the
  // German words were not asked for again.
  await waitFor(page, 'window.shapePuzzle.wordsPackages.includes("en")', 'the Language row\'s English pictures');
  check(asked('en') === 1 && asked('de') === 1 + fetched.fromNetwork('de') && fetched.length === asked('de') + 1, `fetched: ${fetched}`);
  for (const deadline = Date.now() + 30000; !(await kept('de') && await kept('en'));)
    check(Date.now() < deadline, 'the worker did not keep the words');

  // Offline (the server gone): the German words come from the worker; Polish, never fetched, falls back to the
  // English pictures.
  server.stop();
  await page.setOfflineMode(true);
  await gotoGame(page, server.url);
  await waitFor(page, 'window.shapePuzzle.wordsPackages.includes("de")', 'the German words offline');
  d = await openParents(page, fingers, '_de');
  const second = await checkParents(page, fingers, d, '_de');
  let row = second.nodes.find((n) => /^parentsRow_language_/.test(n.image));
  for (let taps = 0; row.image !== 'parentsRow_language_pl.png'; ++taps) {
    check(taps < 9, `the Language row never showed Polski: ${row.image}`);
    await fingers.tap(row.x, row.y);
    const before = row.image;
    d = await until(page, (d, b) => !d.nodes.some((n) => n.image === b), 'the Language row to change', before);
    row = d.nodes.find((n) => /^parentsRow_language_/.test(n.image));
  }
  check(!wordsOf(d).some((i) => /_(de|pl)\.png$/.test(i) && i !== 'parentsRow_language_pl.png'), `not in English: ${wordsOf(d)}`);
  check(!page.consoleLines.some((l) => /placeholder|pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
});
