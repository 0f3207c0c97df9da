// Every finger sample reaches the game: a pointer move carrying several coalesced samples is
// handed on as that many moves, in order, and the dragged piece ends at the last of them. Real
// touches go through Pointer Events; without them the page falls back to touch events.
import {Fingers, check, dump, evaluate, openPage, run, until, waitFor} from './browser.mjs';

const toLevel1 = async (page, fingers) => {
  await until(page, (d) => d.t >= 1.0, 'the Play button');
  await fingers.tap(730, 195);
  await until(page, (d) => d.scene === 'LevelScreen', 'level select');
  await fingers.tap(200, 565);
  const entered = (await until(page, (d) => d.scene === 'Level1', 'level 1')).t;
  await until(page, (d, t) => d.t >= t, 'the pieces at home', entered + 2);
};

await run('web pointer samples', async ({server, browser}) => {
  const page = await openPage(browser, server.url, {touch: true});
  check(await evaluate(page, 'window.Module.shapePointers === true'), 'the page does not take Pointer Events');
  const fingers = new Fingers(page);
  await toLevel1(page, fingers);
  await evaluate(page, `window.Module.shapeTouchLog = [];
    window.lastPointer = null;
    addEventListener('pointerdown', (e) => { window.lastPointer = e.pointerId; }, true);`);

  // A real touch on the top piece, then one move that carries five samples.
  await fingers.start(0, 85, 595);
  await waitFor(page, 'window.lastPointer !== null', 'the pointer down');
  const samples = [[120, 570], [160, 545], [205, 520], [250, 490], [300, 460]].map(([x, y]) => fingers.css(x, y));
  const carried = await evaluate(page, `(() => {
    const canvas = document.getElementById('canvas'), id = window.lastPointer;
    const make = (p) => new PointerEvent('pointermove', {pointerId: id, pointerType: 'touch', isPrimary: true,
      clientX: p.x, clientY: p.y, bubbles: true, cancelable: true});
    const coalesced = ${JSON.stringify(samples)}.map(make);
    const move = new PointerEvent('pointermove', {pointerId: id, pointerType: 'touch', isPrimary: true,
      clientX: coalesced[4].clientX, clientY: coalesced[4].clientY, bubbles: true, cancelable: true, coalescedEvents: coalesced});
    canvas.dispatchEvent(move);
    return move.getCoalescedEvents().length;
  })()`);
  check(carried === 5, `the move carried ${carried} samples, not 5`);
  const log = await evaluate(page, 'window.Module.shapeTouchLog');
  const moves = log.filter((e) => e[0] === 1);
  check(log[0][0] === 0 && moves.length === 5, `the game got ${JSON.stringify(log)}`);
  moves.forEach((m, i) => check(Math.abs(m[2] - samples[i].x) < 0.5 && Math.abs(m[3] - samples[i].y) < 0.5 && m[1] === log[0][1],
                                `move ${i} was ${m}, the sample ${JSON.stringify(samples[i])}`));
  const d = await dump(page);
  const piece = d.nodes.find((n) => n.kind === 'sprite' && n.x === 300 && n.y === 460);
  check(piece, `no piece at the last sample: ${JSON.stringify(d.nodes.filter((n) => /^sh/.test(n.image || '')))}`);
  await fingers.end(0);
  await page.close();

  // Without Pointer Events, touch events.
  const old = await openPage(browser, null, {touch: true});
  await old.evaluateOnNewDocument(() => { delete window.PointerEvent; });
  await old.goto(server.url, {waitUntil: 'load'});
  await waitFor(old, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');
  check(await evaluate(old, '!window.Module.shapePointers'), 'Pointer Events taken where there are none');
  await evaluate(old, 'window.Module.shapeTouchLog = []');
  await toLevel1(old, new Fingers(old));
  const phases = (await evaluate(old, 'window.Module.shapeTouchLog')).map((e) => e[0]).join();
  check(phases === '0,2,0,2', `touch events gave ${phases}`);
});
