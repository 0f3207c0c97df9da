// A new build laid over the old one reaches a returning player: every start asks for it, it
// installs while the old one plays on, and takes over whole at the next start. A deploy half
// done (the new page and worker, the old script) is never taken: the old version stays whole
// until the new one is all there. The voices and words a family fetched stay kept across an
// update while the new version has the same bytes.
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {check, evaluate, gotoGame, openPage, root, run, serve, waitFor, webBuild} from './browser.mjs';

const pageDir = join(root, 'hosts', 'web', 'page');

await run('web update', async ({browser}) => {
  const site = mkdtempSync(join(tmpdir(), 'shape-puzzle-site-'));
  cpSync(join(webBuild, 'site'), site, {recursive: true});
  const script = readFileSync(join(site, 'shape-puzzle.js'), 'utf8');
  const builtPage = readFileSync(join(site, 'index.html'), 'utf8');  // with its own scripts inside
  // Build N: the page says which it is, and so does its script; the worker lists them.
  const build = (n, scriptToo = true) => {
    const page = builtPage.replace('<head>', `<head>\n<meta name="build" content="${n}">`);
    writeFileSync(join(site, 'index.html'), page);
    writeFileSync(join(site, 'shape-puzzle.js'), `window.shapeBuild = ${n};\n` + script);
    execFileSync(process.execPath, [join(pageDir, 'make-site.mjs'), '--worker', site, pageDir]);
    if (!scriptToo) writeFileSync(join(site, 'shape-puzzle.js'), `window.shapeBuild = ${n - 1};\n` + script);
  };
  const server = await serve(site);
  try {
    build(1);
    const page = await openPage(browser, server.url);
    await waitFor(page, 'navigator.serviceWorker.controller !== null', 'the first worker');
    const shown = async () => evaluate(page, `[Number(document.querySelector('meta[name=build]').content), window.shapeBuild]`);
    const waiting = () => evaluate(page, 'navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))');
    // In the page; across the reload of a start that takes a new build over, null.
    const ask = (expression) => evaluate(page, expression).catch((e) => {
      if (/context|navigat|Cannot find/i.test(e.message)) return null;
      throw e;
    });
    // Where build n stands: 'waiting' (installed, the old build plays on), 'running' (this
    // start took it over) or null (not yet). A start's update check joins one still under way
    // (a loaded machine may still be refusing the half deploy), so ask again now and then, as
    // the player's next start would.
    const installed = async (n) => {
      const state = `navigator.serviceWorker.getRegistration().then((r) => r && r.waiting ? 'waiting'
        : document.querySelector('meta[name=build]').content === '${n}' ? 'running' : null)`;
      let s = null;
      for (let i = 0; i < 600 && !(s = await ask(state)); ++i) {
        if (i % 20 === 19) await ask('navigator.serviceWorker.getRegistration().then((r) => r && r.update()).catch(() => {})');
        await ask('new Promise((r) => setTimeout(r, 100))');
      }
      check(s, `build ${n} never installed`);
      return s;
    };

    // A language's voices and words, fetched as a parent's choice would: kept by build 1.
    const kept = (files) => ask(`(async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('shape-puzzle-'));
      const cache = await caches.open(keys[0]);
      const has = await Promise.all(${JSON.stringify(files)}.map((f) => cache.match(location.origin + '/' + f).then((r) => !!r)));
      return JSON.stringify([keys.length, ...has]);
    })()`);
    const onDemand = ['shape-puzzle-voice-de.data', 'shape-puzzle-words-de.data'];
    await evaluate(page, `Promise.all(${JSON.stringify(onDemand)}.map((f) => fetch(f + '?' + f.split('-')[2]).then((r) => r.arrayBuffer())))`);
    for (let i = 0; i < 200 && await kept(onDemand) !== '[1,true,true]'; ++i) await ask('new Promise((r) => setTimeout(r, 50))');
    check(await kept(onDemand) === '[1,true,true]', `build 1 kept ${await kept(onDemand)}`);

    // Build 2 changes the German words, not the German voices.
    const words = join(site, 'shape-puzzle-words-de.data');
    writeFileSync(words, Buffer.concat([readFileSync(words), Buffer.from([0])]));
    build(2);
    // The start that finds build 2 installs it and plays build 1 to its end.
    await gotoGame(page, server.url);
    check(await installed(2) === 'waiting', 'build 2 was taken at the start that found it');
    check(JSON.stringify(await shown()) === '[1,1]', `the start that found build 2 shows ${await shown()}`);
    // The next start is build 2, page and script.
    await gotoGame(page, server.url);
    await waitFor(page, `document.querySelector('meta[name=build]').content === '2'`, 'build 2 at the next start');
    await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'build 2 to start');
    check(JSON.stringify(await shown()) === '[2,2]', `after the switch: ${await shown()}`);
    // Build 1's cache is gone; its voices went over to build 2, its words (not build 2's) did not.
    check(await kept(onDemand) === '[1,true,false]', `build 2 kept ${await kept(onDemand)}`);

    // Half a deploy: build 3's page and worker, build 2's script. Never taken, however often.
    build(3, false);
    for (let i = 0; i < 3; ++i) {
      await gotoGame(page, server.url);
      await evaluate(page, 'navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {})');
      check(JSON.stringify(await shown()) === '[2,2]', `start ${i + 1} of a half deploy shows ${await shown()}`);
    }
    check(!(await waiting()), 'a half deploy was installed');
    // The deploy done: build 3 at the start after the one that finds it. A check one of the
    // half deploy's starts began may still be under way on a loaded machine and find it whole:
    // then that start found it, and this one takes it over before the game draws.
    build(3);
    await gotoGame(page, server.url);
    if (await installed(3) === 'waiting') {
      check(JSON.stringify(await shown()) === '[2,2]', `the start that found build 3 shows ${await shown()}`);
      await gotoGame(page, server.url);
    }
    await waitFor(page, `document.querySelector('meta[name=build]').content === '3'`, 'build 3 at the next start');
    await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'build 3 to start');
    check(JSON.stringify(await shown()) === '[3,3]', `after the deploy: ${await shown()}`);
    check(!page.consoleLines.some((l) => /pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
  } finally {
    server.stop();
    rmSync(site, {recursive: true, force: true});
  }
});
