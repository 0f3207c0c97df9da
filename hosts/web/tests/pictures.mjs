// The first frame's pictures come in the first package in the game's own run form (make-site.mjs,
// page/texels.mjs), and the game in the browser decodes them: none is a placeholder, and the
// first frame shows the background's texels exactly as libpng gives them from the pack's PNG,
// wherever nothing lies over it. (asset_tests holds every run-form file to its PNG, texel for
// texel; this is the same in the page, through the game's upload and draw.)
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {PNG, check, evaluate, openPage, root, run, waitFor} from './browser.mjs';

const kShown = ['bg_mainscreen.png', 'btnPlay.png', 'title.png', 'btnParents.png', 'confetti_particle.png'];

await run('web pictures', async ({server, browser}) => {
  const assets = join(process.env.SHAPE_BUILD_DIR || join(root, 'build'), 'assets');
  const page = await openPage(browser, null);
  await page.goto(server.url + '?test');
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');
  for (const name of kShown) {
    const head = await evaluate(page, `String.fromCharCode.apply(null, Module.FS.readFile('/assets/${name}').subarray(0, 4))`);
    check(head === 'spRL', `${name} is not in the run form in /assets (it starts "${head}")`);
  }
  // The first frame, read back in the task that draws it (the canvas keeps nothing after).
  const base64 = await evaluate(page, `(() => {
    shapePuzzle.runScript('frame\\n');
    const gl = Module.canvas.getContext('webgl'), texels = new Uint8Array(1024 * 768 * 4);
    gl.readPixels(0, 0, 1024, 768, gl.RGBA, gl.UNSIGNED_BYTE, texels);
    let s = '';
    for (let i = 0; i < texels.length; i += 0x8000) s += String.fromCharCode.apply(null, texels.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  const got = Buffer.from(base64, 'base64');
  const want = PNG.sync.read(readFileSync(join(assets, 'bg_mainscreen.png')));
  check(want.width === 1024 && want.height === 768, 'the background is not 1024 x 768');
  // On the first frame the title is still above the screen and Play has no size; the parents'
  // button is at the bottom left and the first confetti at the top: the middle rows are the
  // background alone. readPixels gives rows bottom up.
  let differ = 0, first = '';
  for (let y = 150; y < 650; ++y)
    for (let x = 0; x < 1024 * 4; ++x) {
      const a = got[(767 - y) * 1024 * 4 + x], b = want.data[y * 1024 * 4 + x];
      if (a !== b && !differ++) first = `pixel ${x >> 2},${y} channel ${x & 3}: ${a}, the file's ${b}`;
    }
  check(differ === 0, `${differ} channels of the background's rows 150-649 differ from libpng's decode, the first ${first}`);
  const placeholders = page.consoleLines.filter((l) => /placeholder/.test(l));
  check(placeholders.length === 0, `placeholders: ${placeholders.join('; ')}`);
  const dump = JSON.parse((await evaluate(page, `shapePuzzle.runScript('wait 1\\ndump\\n')`)).pop());
  check(dump.scene === 'HelloWorld', `the game is on ${dump.scene}`);
  console.log(`  ${kShown.length} pictures in the run form, the background's middle rows exact`);
});
