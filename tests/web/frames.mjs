// The page's still of every timeline window at its view time against the
// native program's 640 x 480 shot of the same time: each must score at least
// 28 dB PSNR, and 35 dB once both are blurred by one pixel (what edges drawn
// a pixel apart cost). A still of the wrong time must score below 28 dB, so
// the measure can tell one picture from another. Then the page as a viewer
// gets it, on a wide window of a screen with two device pixels to a CSS
// pixel: the canvas at the device's pixel size, 4:3 between bars, the text
// pictures drawn larger; paused, it must match a native shot of that size.
//
//   node frames.mjs PAGE_DIR NATIVE_BUILD WORK_DIR
import { execFile } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { launchBrowser, openStill, servePage } from './browser.mjs';

const run = promisify(execFile);
const [pageDir, nativeBuild, work] = process.argv.slice(2);
const kMinPsnr = 28;
const kMinBlurredPsnr = 35;

// RGB PSNR of two pictures by ffmpeg, optionally after a 3 x 3 box blur of both.
async function psnr(a, b, blurred) {
  const prep = blurred ? 'format=rgb24,boxblur=1:1' : 'format=rgb24';
  const { stderr } = await run('ffmpeg', ['-hide_banner', '-i', a, '-i', b, '-lavfi',
    `[0]${prep}[a];[1]${prep}[b];[a][b]psnr`, '-f', 'null', '-']);
  const m = /average:(inf|[\d.]+)/.exec(stderr);
  if (!m) throw new Error(`ffmpeg gave no PSNR for ${a} and ${b}`);
  return m[1] === 'inf' ? Infinity : Number(m[1]);
}

const windows = (await readFile(`${nativeBuild}/timeline.tsv`, 'utf8')).split('\n')
  .map((l) => l.split('\t')).filter((f) => f[0] === 'window')
  .map((f) => ({ name: f[4], view: Number(f[3]) }));
await mkdir(work, { recursive: true });

// The native shots, a few at a time, while the browser draws its stills.
const nativeShots = (async () => {
  for (let i = 0; i < windows.length; i += 4) {
    await Promise.all(windows.slice(i, i + 4).map((w) => run(`${nativeBuild}/nimbus-vale`,
      ['--capture', `${work}/native_${w.view}.png`, '--start', String(w.view)])));
  }
})();

const kWide = { width: 1000, height: 480, deviceScaleFactor: 2 };
const wideSize = `${kWide.width * 2}x${kWide.height * 2}`;
let wideMs = -1;
let wideCanvas = [];
const server = await servePage(pageDir);
const browser = await launchBrowser();
try {
  for (const w of windows) {
    const page = await openStill(browser, server.url, w.view);
    await page.screenshot({ path: `${work}/web_${w.view}.png`, clip: { x: 0, y: 0, width: 640, height: 480 } });
    await page.close();
  }
  const page = await browser.newPage();
  await page.setViewport(kWide);
  await page.goto(`${server.url}index.html?t=${windows[0].view}`);
  await page.waitForFunction(() => !document.getElementById('start').disabled, { timeout: 60000 });
  await page.click('#start');
  await page.waitForFunction(() => soundtrack && soundtrack.source !== null, { timeout: 60000 });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => soundtrack.source === null, { timeout: 20000 });
  wideMs = await page.evaluate(() => Math.round(soundtrack.offset * 1000));
  wideCanvas = await page.evaluate(() => [canvas.width, canvas.height]);
  // Paused, the player's controls stay over the picture: the shot is of the picture alone.
  await page.evaluate(() => { document.getElementById('controls').style.display = 'none'; });
  await new Promise((r) => setTimeout(r, 200));
  await page.screenshot({ path: `${work}/web_wide.png` });
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
await nativeShots;

let failures = 0;
console.log('window            view ms   PSNR dB  blurred  other time');
for (let i = 0; i < windows.length; ++i) {
  const w = windows[i];
  const other = windows[(i + 1) % windows.length];
  const web = `${work}/web_${w.view}.png`;
  const [plain, blurred, wrong] = await Promise.all([psnr(web, `${work}/native_${w.view}.png`, false),
    psnr(web, `${work}/native_${w.view}.png`, true), psnr(web, `${work}/native_${other.view}.png`, false)]);
  const ok = plain >= kMinPsnr && blurred >= kMinBlurredPsnr && wrong < kMinPsnr;
  if (!ok) ++failures;
  console.log(`${w.name.padEnd(16)} ${String(w.view).padStart(8)} ${plain.toFixed(1).padStart(9)} ` +
    `${blurred.toFixed(1).padStart(8)} ${wrong.toFixed(1).padStart(11)}${ok ? '' : '   FAILED'}`);
}
{
  await run(`${nativeBuild}/nimbus-vale`, ['--capture', `${work}/native_wide.png`, '--size', wideSize,
    '--start', String(wideMs)]);
  const sized = wideCanvas.join('x') === wideSize;
  const [plain, blurred] = await Promise.all([psnr(`${work}/web_wide.png`, `${work}/native_wide.png`, false),
    psnr(`${work}/web_wide.png`, `${work}/native_wide.png`, true)]);
  const ok = sized && plain >= kMinPsnr && blurred >= kMinBlurredPsnr;
  if (!ok) ++failures;
  console.log(`the page on a ${kWide.width}x${kWide.height} window at 2 device pixels per pixel: canvas ` +
    `${wideCanvas.join('x')}, paused at ${wideMs} ms: ${plain.toFixed(1)} dB, ${blurred.toFixed(1)} dB blurred ` +
    `against the native shot at --size ${wideSize}${ok ? '' : '   FAILED'}`);
}
if (failures > 0) {
  console.log(`${failures} of ${windows.length + 1} pictures fall short (at least ${kMinPsnr} dB, ` +
    `${kMinBlurredPsnr} dB blurred, and below ${kMinPsnr} dB against another time)`);
  process.exit(1);
}
console.log(`all ${windows.length} windows, and the page at device pixel size, match the native frames`);
