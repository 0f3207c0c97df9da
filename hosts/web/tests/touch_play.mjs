// Real touches through the DevTools protocol play level 1 to the end, the level is saved in
// IndexedDB and its star is lit on level select after a reload. On the way, a second finger
// leaves the first one's drag alone, and the first touch of the page both unlocks sound and
// presses the Play button.
import {Fingers, check, dump, evaluate, gotoGame, openPage, run, until, waitFor} from './browser.mjs';

const images = (d, name) => d.nodes.filter((n) => n.image === name);

await run('web touch play', async ({server, browser}) => {
  const page = await openPage(browser, server.url, {touch: true});
  const fingers = new Fingers(page);

  let d = await until(page, (d) => d.t >= 1.0, 'the Play button');
  check(d.scene === 'HelloWorld', `the game starts on ${d.scene}`);
  await fingers.tap(730, 195);
  d = await until(page, (d) => d.scene === 'LevelScreen', 'level select');
  const played = await evaluate(page, 'window.shapePuzzle.audioLog');
  check(played.includes('play play_btn_click.mp3'), `the first touch played nothing: ${played}`);
  await waitFor(page, "window.shapePuzzle.audioContext.state === 'running'", 'sound to start');
  check(images(d, 'star_light.png').length === 0, 'a fresh profile has a lit star');

  await fingers.tap(200, 565);
  d = await until(page, (d) => d.scene === 'Level1', 'level 1');
  const entered = d.t;
  await until(page, (d, t) => d.t >= t, 'the pieces at home', entered + 2);
  const before = (await evaluate(page, 'window.shapePuzzle.audioLog.length'));

  // Finger 0 carries the first piece half-way; finger 1 comes down elsewhere, passes over
  // the piece and lifts: it drops nothing and takes nothing over.
  const pieces = (d) => d.nodes.filter((n) => /^sh\d+_1\.png$/.test(n.image || ''));
  await fingers.start(0, 85, 595);
  await fingers.slide(0, 400, 400);
  await fingers.start(1, 600, 650);
  await fingers.slide(1, 400, 400, 10);
  await fingers.end(1);
  d = await dump(page);
  const carried = d.nodes.filter((n) => n.kind === 'sprite' && n.x === 400 && n.y === 400);
  check(carried.length === 1, `the first finger's piece left (400, 400): ${JSON.stringify(pieces(d))}`);
  let calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(before);
  check(calls.join() === 'play pickShape.mp3', `sounds with two fingers down: ${calls}`);
  await fingers.slide(0, 755, 223);
  await fingers.end(0);

  await fingers.drag(85, 425, 568, 80, 60);
  await fingers.drag(85, 260, 790, 375, 60);
  d = await until(page, (d) => d.settings.Level1 === 1, 'level 1 stored');
  calls = (await evaluate(page, 'window.shapePuzzle.audioLog')).slice(before);
  check(calls.filter((c) => c === 'play rightShape.mp3').length === 3, `three snaps: ${calls}`);
  check(!calls.includes('play wrongShape.mp3'), `a drop went wrong: ${calls}`);
  // Stored is acknowledged once IndexedDB has committed the file.
  await waitFor(page, 'window.shapePuzzle.progress.acknowledged >= 1', 'the save acknowledged');
  check(await evaluate(page, 'window.shapePuzzle.progress.failed') === 0, 'a save failed');

  // A reload reads the saved game back: the star is lit.
  await gotoGame(page, server.url);
  d = await dump(page);
  check(d.settings.Level1 === 1, `after a reload the settings are ${JSON.stringify(d.settings)}`);
  await until(page, (d) => d.t >= 1.0, 'the Play button');
  await fingers.tap(730, 195);
  d = await until(page, (d) => d.scene === 'LevelScreen', 'level select after the reload');
  check(images(d, 'star_light.png').length === 1, `lit stars: ${images(d, 'star_light.png').length}`);
  check(!page.consoleLines.some((l) => /pageerror|abort/i.test(l)), page.consoleLines.join('\n'));
});
