// The README's browser screenshot, taken in Debian's chromium from the page's test mode (the
// script driver's commands on the exact 1/60 s clock, seed 7), after ./play --web or ./test
// has built build-web/:   node docs/screenshots/make-web-screenshot.mjs
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {evaluate, openPage, run, waitFor} from '../../hosts/web/tests/browser.mjs';

const out = join(dirname(fileURLToPath(import.meta.url)), 'web-level.png');
// Level 3: two pieces home, one in the finger on its way to its shadow.
const script = `wait 1.5
tap 730 195
wait 1.0
tap 620 565
wait 1.5
drag 85 595 245 140 30
drag 85 425 825 200 30
wait 0.5
down 85 260
${Array.from({length: 12}, (_, i) => `move ${85 + (420 - 85) * (i + 1) / 16} ${260 + (350 - 260) * (i + 1) / 16}\nframe`).join('\n')}
`;

await run('web screenshot', async ({server, browser}) => {
  const page = await openPage(browser, null);
  await page.goto(server.url + '?test&seed=7');
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');
  await evaluate(page, `window.shapePuzzle.runScript(${JSON.stringify(script)})`);
  await page.screenshot({path: out});
  console.log(`written ${out}`);
});
