// The browser build in headless Chromium, as a player's browser runs it: served from 127.0.0.1, a fresh
// visit goes from the splash to level 1 completed by the autopilot (scenarios/level1.txt, run by the
// page's ?script= parameter), the page is reloaded and finds the progress kept (progress_kept.txt), and
// the game then plays on its own frame loop. At a phone's 19.5:9 (844x390) and a desktop's 16:9
// (1280x720); screenshots of the menu and the level go to OUT (default build/web-test/). At 1280x720 the
// menu and the level are drawn at each quality level with no WebGL error in the console, and a server
// without the cross-origin isolation headers gets the build without threads, which plays as well.
//   node web/browser_test.mjs build/web [OUT]
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [root = 'build/web', out = 'build/web-test'] = process.argv.slice(2);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const sizes = [
  { name: '844x390', width: 844, height: 390, full: true },
  { name: '1280x720', width: 1280, height: 720 },
];
const scriptTimeout = 15 * 60 * 1000;

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

async function runScript(page, base, script) {
  await page.goto(`${base}/index.html?script=${script}`);
  await page.waitForFunction(() => window.buslineSaved === true, null, { timeout: scriptTimeout, polling: 500 });
  return page.evaluate(() => window.buslineResult);
}

async function saveShot(page, fsPath, file) {
  const bytes = await page.evaluate((p) => {
    try { return Array.from(Module.FS.readFile(p)); } catch { return null; }
  }, fsPath);
  if (bytes) await writeFile(file, Buffer.from(bytes));
  return bytes !== null;
}

// Frame time as the page sees it: the gaps between animation frames, and the game's own drawing time.
async function frameTimes(page, seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    const gaps = [];
    let last = performance.now();
    const start = last;
    function tick(now) {
      gaps.push(now - last);
      last = now;
      if (now - start < s * 1000) requestAnimationFrame(tick);
      else {
        gaps.sort((a, b) => a - b);
        resolve({ frames: gaps.length, medianMs: gaps[gaps.length >> 1], p95Ms: gaps[Math.floor(gaps.length * 0.95)],
                  maxMs: gaps[gaps.length - 1],
                  drawMs: Module._busline_draw_ms ? Module._busline_draw_ms() : -1,
                  frameMs: Module._busline_frame_ms ? Module._busline_frame_ms() : -1 });
      }
    }
    requestAnimationFrame(tick);
  }), seconds);
}

// What the browser says of the WebGL calls: Chromium's "[.WebGL-0x...]GL_INVALID_OPERATION: ...",
// "[.WebGL-0x...]RENDER WARNING: ..." and "WebGL: INVALID_ENUM: ...".
const glErrors = (log) => log.filter((t) => /^\[\.WebGL-|^WebGL: |GL_INVALID/.test(t));

await mkdir(out, { recursive: true });
const server = await serve(root, 0);
const base = `http://127.0.0.1:${server.address().port}`;
const plainServer = await serve(root, 0, { isolated: false });
const plainBase = `http://127.0.0.1:${plainServer.address().port}`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  // No GPU here: WebGL 2 on SwiftShader, Chromium's software renderer.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--autoplay-policy=no-user-gesture-required'],
});
const started = Date.now();
try {
  for (const size of sizes) {
    const context = await browser.newContext({ viewport: { width: size.width, height: size.height }, hasTouch: true });
    const page = await context.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));

    // The whole level once, at the phone's size; the other size only captures the menu and the level.
    const script = size.full ? 'level1.txt' : 'shots.txt';
    const first = await runScript(page, base, script);
    check(first && first.code === 0, `${size.name}: ${size.full ? 'a fresh visit plays from the splash to level 1 completed'
                                                               : 'a fresh visit goes from the splash into level 1'}`);
    if (!first || first.code !== 0) console.log(first ? first.output : log.join('\n'));
    check(await saveShot(page, '/shots/menu.png', join(out, `menu-${size.name}.png`)), `${size.name}: the menu captured`);
    check(await saveShot(page, '/shots/level.png', join(out, `level-${size.name}.png`)), `${size.name}: the level captured`);

    if (size.full) {
      const again = await runScript(page, base, 'progress_kept.txt');
      check(again && again.code === 0, `${size.name}: after a reload the progress is kept`);
      if (!again || again.code !== 0) console.log(again ? again.output : log.join('\n'));
    }

    // The game on its own loop: the splash goes on to the menu, drawn at each animation frame.
    await page.goto(`${base}/index.html`);
    await page.waitForFunction(() => window.buslineStarted === true, null, { timeout: 120000 });
    await page.waitForTimeout(6000);
    const times = await frameTimes(page, 4);
    console.log(`${size.name}: ${times.frames} animation frames in 4 s, median ${times.medianMs.toFixed(1)} ms, ` +
                `95th percentile ${times.p95Ms.toFixed(1)} ms; the game's frame takes ${times.frameMs.toFixed(1)} ms, ` +
                `its drawing ${times.drawMs.toFixed(1)} ms`);
    check(times.frames > 4 && times.drawMs > 0, `${size.name}: the page draws frames on the browser's loop`);
    await page.screenshot({ path: join(out, `page-menu-${size.name}.png`) });
    check(glErrors(log).length === 0, `${size.name}: no WebGL error in the console`);
    if (glErrors(log).length) console.log(glErrors(log).slice(0, 10).join('\n'));

    await context.close();

    if (!size.full) {
      // Quality 3 draws the sun's shadows, the others none: the menu and the level at each, each on a
      // fresh profile (shots.txt answers the consent dialog of a first visit).
      for (const quality of [0, 1, 2, 3]) {
        const fresh = await browser.newContext({ viewport: { width: size.width, height: size.height }, hasTouch: true });
        const qpage = await fresh.newPage();
        const qlog = [];
        qpage.on('console', (m) => qlog.push(m.text()));
        const run = await runScript(qpage, base, `shots.txt&args=--quality%20${quality}`);
        const errors = glErrors(qlog);
        check(run && run.code === 0 && errors.length === 0, `${size.name}: quality ${quality} draws without a WebGL error`);
        if (!run || run.code !== 0) console.log(run ? run.output : qlog.join('\n'));
        if (errors.length) console.log(errors.slice(0, 10).join('\n'));
        await fresh.close();
      }
    }
  }

  // A server that does not isolate the page: no shared memory, so the build without threads, whose
  // scenes are built on the main thread between frames.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
    const page = await context.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));
    const run = await runScript(page, plainBase, 'shots.txt');
    const threads = await page.evaluate(() => window.buslineThreads);
    check(threads === false && run && run.code === 0,
          'not isolated: the build without threads goes from the splash into level 1');
    if (!run || run.code !== 0) console.log(run ? run.output : log.join('\n'));
    check(await saveShot(page, '/shots/level.png', join(out, 'level-nothreads-1280x720.png')),
          'not isolated: the level captured');
    // On its own loop from the splash, through the menu's scene load, with the longest gap between frames.
    await page.goto(`${plainBase}/index.html`);
    await page.waitForFunction(() => window.buslineStarted === true, null, { timeout: 120000 });
    const times = await frameTimes(page, 10);
    console.log(`not isolated: ${times.frames} animation frames in 10 s from the start, median ${times.medianMs.toFixed(1)} ms, ` +
                `longest ${times.maxMs.toFixed(0)} ms; the game's frame takes ${times.frameMs.toFixed(1)} ms`);
    check(times.frames > 4 && times.drawMs > 0, 'not isolated: the page draws frames on the browser\'s loop');
    check(glErrors(log).length === 0 && !log.some((t) => t.startsWith('page error')),
          'not isolated: no WebGL or page error in the console');
    if (glErrors(log).length) console.log(glErrors(log).slice(0, 10).join('\n'));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
  plainServer.close();
}
console.log(`browser test took ${((Date.now() - started) / 1000).toFixed(0)} s; screenshots in ${out}`);
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
