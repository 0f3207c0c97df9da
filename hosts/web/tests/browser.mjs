// What every browser test shares: the site served on a free port of 127.0.0.1, and Debian's
// chromium, headless with WebGL on SwiftShader and a fresh profile, driven by puppeteer-core.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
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
  await page.waitForFunction(() => window.shapePuzzle && window.shapePuzzle.ready, {timeout: 60000});
}

export const dump = (page) => page.evaluate(() => window.shapePuzzle.dump());

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
