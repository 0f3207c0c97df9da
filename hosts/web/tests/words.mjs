// The parents' corner in the browser's language: its words come one package a language,
// fetched in the background once the rest is in, never with English. With German the package
// comes once, the gate and the parents' screen show German pictures, and the service worker
// keeps it, so offline after that they still do; a language whose words never came shows the
// English pictures, never a missing one.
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

await run('web words', async ({server, browser}) => {
  const page = await openPage(browser, null, {touch: true});
  const fetched = [];  // the words packages the page asked for, in order
  page.on('request', (r) => { if (/shape-puzzle-words-/.test(r.url())) fetched.push(new URL(r.url()).pathname); });
  const asked = (lang) => fetched.filter((p) => p === `/shape-puzzle-words-${lang}.data`).length;
  const fingers = new Fingers(page);

  // English: the rest has its words; nothing is fetched.
  await gotoGame(page, server.url);
  await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the service worker to take the page');
  await waitFor(page, 'window.shapePuzzle.restIn', 'the rest of the files');
  await until(page, (d, t) => d.t >= t, 'the main screen a while', 2);
  check(fetched.length === 0, `words fetched in English: ${fetched}`);

  // German: its words come once the rest is in, and the whole corner is in German.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', {get: () => ['de-DE', 'de']});
    Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});
  });
  await gotoGame(page, server.url);
  await waitFor(page, 'window.shapePuzzle.wordsPackages.includes("de")', 'the German words');
  check(asked('de') === 1 && fetched.length === 1, `fetched: ${fetched}`);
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
  check(asked('de') === 1 && asked('en') === 1 && fetched.length === 2, `fetched: ${fetched}`);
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
