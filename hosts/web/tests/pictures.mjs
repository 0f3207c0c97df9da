// The first frame's pictures, decoded by the browser (page/pictures.js) and uploaded from their
// bitmaps, hold exactly the texels libpng gives for the same files: every channel of every
// texel, the colour under clear texels and the faint edges included. Read back from the very
// textures the game draws with.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {PNG, check, evaluate, openPage, root, run, waitFor} from './browser.mjs';

// The texels of the game's texture of `name`, base64, read through a framebuffer of its own.
const readBack = (name) => `(() => {
  const gl = Module.canvas.getContext('webgl'), texture = shapePuzzle.bitmapTextures[${JSON.stringify(name)}];
  const was = gl.getParameter(gl.FRAMEBUFFER_BINDING), fb = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  const complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
  const {w, h} = ${JSON.stringify(name)}.startsWith('bg_') ? {w: 1024, h: 768} : shapePuzzle.sizes[${JSON.stringify(name)}];
  const texels = new Uint8Array(w * h * 4);
  if (complete) gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, texels);
  gl.bindFramebuffer(gl.FRAMEBUFFER, was);
  gl.deleteFramebuffer(fb);
  if (!complete) return null;
  let s = '';
  for (let i = 0; i < texels.length; i += 0x8000) s += String.fromCharCode.apply(null, texels.subarray(i, i + 0x8000));
  return btoa(s);
})()`;

await run('web pictures', async ({server, browser}) => {
  const assets = join(process.env.SHAPE_BUILD_DIR || join(root, 'build'), 'assets');
  const page = await openPage(browser, null);
  await page.goto(server.url + '?test');
  await waitFor(page, 'window.shapePuzzle && window.shapePuzzle.ready', 'the game to start');
  // A few frames: the confetti's first flakes are out too.
  await evaluate(page, `shapePuzzle.runScript('wait 0.5\\n')`);
  const names = await evaluate(page, 'Object.keys(shapePuzzle.bitmapTextures)');
  for (const name of ['bg_mainscreen.png', 'btnPlay.png', 'title.png', 'btnParents.png', 'confetti_particle.png'])
    check(names.includes(name), `${name} was not uploaded from the browser's bitmap (those were: ${names.join(', ')})`);
  const sizes = {};
  const expected = {};
  for (const name of names) {
    expected[name] = PNG.sync.read(readFileSync(join(assets, name)));
    sizes[name] = {w: expected[name].width, h: expected[name].height};
  }
  await evaluate(page, `shapePuzzle.sizes = ${JSON.stringify(sizes)}`);
  let faint = 0;
  for (const name of names) {
    const base64 = await evaluate(page, readBack(name));
    check(base64, `${name}: its texture cannot be read back`);
    const got = Buffer.from(base64, 'base64');
    const want = expected[name];
    // readPixels gives the rows bottom up: row 0 of the texture is the file's top row.
    let differ = 0, first = '';
    for (let y = 0; y < want.height; ++y)
      for (let x = 0; x < want.width * 4; ++x) {
        const a = got[y * want.width * 4 + x], b = want.data[y * want.width * 4 + x];
        if (a !== b && !differ++) first = `texel ${x >> 2},${y} channel ${x & 3}: ${a}, the file's ${b}`;
        if ((x & 3) === 3 && b > 0 && b < 64) ++faint;
      }
    check(differ === 0, `${name}: ${differ} channels differ from libpng's decode, the first ${first}`);
  }
  check(faint > 500, `only ${faint} faint texels compared: the pictures checked have hardly any soft edge`);
  console.log(`  ${names.length} pictures, ${faint} faint texels, all equal`);
});
