// The page both profilers look at: a tab of 1024 × 768 on the served site, and for a warm start
// one visit first, until the service worker controls the page, so that the next visit is a reload
// through it. `ready()` waits for the game's first frame.
import {launch, serve} from '../tests/browser.mjs';

export async function profiledPage(siteDir, kind) {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    return await open(server, browser, kind);
  } catch (e) {
    await browser.close();
    server.stop();
    throw e;
  }
}

async function open(server, browser, kind) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1024, height: 768});
  const ready = () => page.waitForFunction(() => window.shapePuzzle && window.shapePuzzle.firstFrame, {timeout: 60000, polling: 10});
  if (kind === 'warm') {
    await page.goto(server.url, {waitUntil: 'load'});
    await ready();
    await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 30000});
    await page.goto('about:blank');
  }
  return {server, browser, context, page, ready};
}
