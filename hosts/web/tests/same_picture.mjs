// The same game state drawn by the browser build (WebGL on SwiftShader) and by the desktop's
// --render (EGL on Mesa) agrees pixel by pixel, within what two rasterisers may round apart.
// Both run the same script on the exact 1/60 s clock with the same seed.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {PNG, check, evaluate, openPage, root, run, waitFor} from './browser.mjs';

// Level 3 with three pieces home, the burst of the last snap, the fourth piece carried across
// the board and the others wiggling: sprites, rotation, scale, particles and blending.
const steps = (x1, y1, x2, y2, n) =>
  Array.from({length: n}, (_, i) => `move ${x1 + (x2 - x1) * (i + 1) / n} ${y1 + (y2 - y1) * (i + 1) / n}\nframe`).join('\n');
const script = `wait 1.5
tap 730 195
wait 1.0
tap 620 565
wait 1.5
drag 85 595 245 140 30
drag 85 425 825 200 30
drag 85 260 420 350 30
wait 0.2
down 85 110
${steps(85, 110, 660, 430, 16)}
`;
// A channel may differ by this much: the two drivers filter and blend with their own rounding.
const kChannel = 24;
// and this share of pixels may differ by more: edges of rotated sprites land a pixel apart.
const kOddShare = 0.005;

function compare(a, b) {
  check(a.width === b.width && a.height === b.height, `sizes ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let odd = 0, sum = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > kChannel) ++odd;
  }
  const pixels = a.width * a.height;
  return {oddShare: odd / pixels, meanDifference: sum / (pixels * 3)};
}

await run('web same picture', async ({server, browser}) => {
  const dir = mkdtempSync(join(tmpdir(), 'shape-puzzle-picture-'));
  try {
    const desktopPng = join(dir, 'desktop.png');
    const build = process.env.SHAPE_BUILD_DIR || join(root, 'build');
    const desktop = spawnSync(join(build, 'shape-puzzle'), ['--render', '--seed', '7', '--script', '-'],
                              {input: script + `screenshot ${desktopPng}\n`, encoding: 'utf8'});
    check(desktop.status === 0, `the desktop run failed: ${desktop.stderr}`);

    const page = await openPage(browser, null);
    await page.goto(server.url + '?test&seed=7');
    await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');
    const out = await evaluate(page, `window.shapePuzzle.runScript(${JSON.stringify(script + 'dump\n')})`);
    const d = JSON.parse(out[out.length - 1]);
    check(d.scene === 'Level3' && d.settings.Level3 === undefined, `the script ended in ${d.scene}`);
    const webPng = await page.screenshot({clip: {x: 0, y: 0, width: 1024, height: 768}});
    writeFileSync(join(dir, 'web.png'), webPng);

    const a = PNG.sync.read(readFileSync(desktopPng));
    const b = PNG.sync.read(webPng);
    const r = compare(a, b);
    console.log(`web same picture: ${(r.oddShare * 100).toFixed(3)}% of pixels off by more than ${kChannel}, ` +
                `mean difference ${r.meanDifference.toFixed(2)} of 255`);
    check(r.oddShare <= kOddShare && r.meanDifference < 0.5,
          `the pictures differ; both are in ${dir}`);
    rmSync(dir, {recursive: true, force: true});
  } catch (e) {
    console.error(`pictures kept in ${dir}`);
    throw e;
  }
});
