// What every browser test shares: the site served on a free port of 127.0.0.1, and Debian's
// chromium, headless with WebGL on SwiftShader and a fresh profile, driven by puppeteer-core.
import {spawn} from 'node:child_process';
import {existsSync, mkdtempSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..', '..');
export const webBuild = process.env.WEB_BUILD_DIR || join(root, 'build-web');
const require = createRequire(join(webBuild, 'node', 'package.json'));
export const puppeteer = require('puppeteer-core');
export const {PNG} = require('pngjs');

// Serves `dir` until stop(); resolves with its address.
export function serve(dir = join(webBuild, 'site')) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [join(here, '..', 'serve.mjs'), dir], {stdio: ['ignore', 'pipe', 'inherit']});
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve({url: m[0], stop: () => child.kill('SIGTERM')});
    });
    child.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

export async function launch(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'shape-puzzle-chromium-'));
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
                '--autoplay-policy=user-gesture-required', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: profile, defaultViewport: null, protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { rmSync(profile, {recursive: true, force: true}); }
  };
  return browser;
}

// A page of `width` × `height` CSS pixels at device pixel ratio `ratio`, its console kept.
export async function openPage(browser, url, {width = 1024, height = 768, ratio = 1, touch = false} = {}) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('pageerror: ' + e.message));
  await page.setViewport({width, height, deviceScaleFactor: ratio, hasTouch: touch, isMobile: false});
  if (url) await gotoGame(page, url);
  return page;
}

export async function gotoGame(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  // Ready: main has run; furnished: the page's buttons are built (after the first frame).
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready && window.shapePuzzle.furnished', 'the game to start');
}

// Evaluates `expression` in the page as the page's own script would: unlike puppeteer's
// evaluate it counts as no user gesture, so the browser's rule for sound stays in force.
const sessions = new WeakMap();
export async function evaluate(page, expression) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const r = await sessions.get(page).send('Runtime.evaluate',
    {expression, returnByValue: true, awaitPromise: true, userGesture: false});
  if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails).slice(0, 500)}`);
  return r.result.value;
}

// Polls `expression` until it holds; the deadline only bounds a failure.
export async function waitFor(page, expression, what, timeout = 60000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    let ok = false;
    try {
      ok = await evaluate(page, `new Promise((r) => setTimeout(() => {
        try { r(!!(${expression})); } catch (e) { r('error: ' + e); }
      }, 10))`);
    } catch (e) {
      if (!/context|navigat|Cannot find/i.test(e.message)) throw e;  // a reload in between
    }
    if (typeof ok === 'string') throw new Error(`${what}: ${ok}`);
    if (ok) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}` + (page.consoleLines ? '\n' + page.consoleLines.join('\n') : ''));
  }
}

export const dump = (page) => evaluate(page, 'window.shapePuzzle.dump()');

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Waits until `predicate(dump)` holds for the running game, polling it once an animation frame.
// `predicate(dump, arg)` runs in the page: it sees only its arguments.
export async function until(page, predicate, what, arg = null, timeout = 60000) {
  try {
    await waitFor(page, `(${predicate.toString()})(window.shapePuzzle.dump(), ${JSON.stringify(arg)})`, what, timeout);
  } catch (e) {
    throw new Error(`${e.message}\nlast dump: ${JSON.stringify(await dump(page)).slice(0, 2000)}`);
  }
  return dump(page);
}

// Real touch events through the DevTools protocol, in design units (1024 × 768, origin
// bottom-left) on a page whose canvas fills a viewport of `width` × `height` CSS pixels.
export class Fingers {
  constructor(page, width = 1024, height = 768) {
    this.page = page;
    this.width = width;
    this.height = height;
    this.down = new Map();  // id -> {x, y} in CSS pixels
  }
  async session() {
    if (!sessions.has(this.page)) sessions.set(this.page, await this.page.createCDPSession());
    return sessions.get(this.page);
  }
  css(x, y) { return {x: x * this.width / 1024, y: (768 - y) * this.height / 768}; }
  // Each event names the one finger that changed, as a touch screen reports it.
  async send(type, id) {
    const p = this.down.get(id);
    await (await this.session()).send('Input.dispatchTouchEvent', {type, touchPoints: [{x: p.x, y: p.y, id}]});
  }
  async start(id, x, y) { this.down.set(id, this.css(x, y)); await this.send('touchStart', id); }
  async move(id, x, y) { this.down.set(id, this.css(x, y)); await this.send('touchMove', id); }
  async end(id) { await this.send('touchEnd', id); this.down.delete(id); }
  async tap(x, y, id = 0) { await this.start(id, x, y); await this.end(id); }
  // Moves finger `id` from where it is to (x, y) in `steps`, one animation frame after each.
  async slide(id, x, y, steps = 30) {
    const from = this.down.get(id);
    const to = this.css(x, y);
    for (let i = 1; i <= steps; ++i) {
      this.down.set(id, {x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps});
      await this.send('touchMove', id);
      await nextFrame(this.page);
    }
  }
  async drag(x1, y1, x2, y2, steps = 30, id = 0) {
    await this.start(id, x1, y1);
    await this.slide(id, x2, y2, steps);
    await this.end(id);
  }
}

export const nextFrame = (page) => evaluate(page, 'new Promise((r) => requestAnimationFrame(() => r()))');

// From the main screen through the parents' gate with `fingers`: the padlock held, then the
// sum's two digits typed on the pad. The question's picture is gateQuestionK`suffix`.png
// ('_de' for German). Resolves with the parents' screen's dump.
const gateAnswers = [15, 11, 13, 16, 18, 10, 12, 14, 17, 19];  // content/gate_questions.h, question K at [K - 1]
export async function openParents(page, fingers, suffix = '') {
  const held = await dump(page);
  await fingers.start(0, 60, 60);
  await until(page, (d, t) => d.t >= t, 'the padlock held', held.t + 2.5);
  await fingers.end(0);
  const gate = await until(page, (d) => d.scene === 'ParentsGate', 'the parents\' gate');
  const image = (d, name) => d.nodes.find((n) => n.image === name);
  const k = gateAnswers.findIndex((_, i) => image(gate, `gateQuestion${i + 1}${suffix}.png`));
  if (k < 0) throw new Error(`no question "gateQuestionK${suffix}.png" on the gate: ${gate.nodes.map((n) => n.image)}`);
  for (const digit of String(gateAnswers[k])) {
    const key = image(gate, `gateKey${digit}.png`);
    await fingers.tap(key.x, key.y);
  }
  return until(page, (d) => d.scene === 'ParentsScreen', 'the parents\' screen');
}

// Runs `body` with the site served and a browser open, closes both whatever happens, and
// exits non-zero on a failure.
export async function run(name, body) {
  if (!existsSync(join(webBuild, 'site', 'shape-puzzle.wasm')) || !existsSync(join(webBuild, 'node', 'node_modules'))) {
    console.log(`${name}: skipped, no browser build in ${webBuild} (./test or ./play --web makes it)`);
    process.exit(77);
  }
  const server = await serve();
  const browser = await launch();
  let failed = false;
  try {
    await body({server, browser});
    console.log(`${name}: passed`);
  } catch (e) {
    failed = true;
    console.error(`${name}: FAILED\n${e.stack || e}`);
  } finally {
    await browser.close().catch(() => {});
    server.stop();
  }
  process.exit(failed ? 1 : 0);
}
