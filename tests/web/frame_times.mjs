// Frame times per window at its view moment: the web page in headless
// Chromium (WebGL 2 on SwiftShader, the CPU) beside the native program on
// Mesa llvmpipe (also the CPU), one after the other on this machine. A
// benchmark for bench/web_frames.sh, never run by ctest.
//
//   node frame_times.mjs PAGE_DIR NATIVE_BUILD [FRAMES]
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { launchBrowser, servePage } from './browser.mjs';

const run = promisify(execFile);
const [pageDir, nativeBuild, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 30);
const rows = (text) => text.trim().split('\n').map((l) => l.split('\t'))
  .map(([name, view, median, slowest]) => ({ name, view: Number(view), median: Number(median), slowest: Number(slowest) }));

const { stdout } = await run(`${nativeBuild}/nv_bench_windows`, [String(frames)], {
  env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', SDL12COMPAT_OPENGL_SCALING: '0' },
});
const native = rows(stdout);

const server = await servePage(pageDir);
const browser = await launchBrowser();
const printed = [];
try {
  const page = await browser.newPage();
  page.on('console', (m) => printed.push(m.text()));
  await page.goto(`${server.url}index.html?time-windows=${frames}`);
  await page.waitForFunction(() => document.title === 'timed', { timeout: 0, polling: 500 });
} finally {
  await browser.close();
  await server.close();
}
const web = rows(printed.filter((l) => l.split('\t').length === 4).join('\n'));

console.log(`${frames} frames per window at its view moment, 640 x 480; median (slowest) ms per frame`);
console.log('window            Chromium+SwiftShader   native llvmpipe   ratio');
web.forEach((w, i) => {
  const n = native[i];
  console.log(`${w.name.padEnd(16)} ${w.median.toFixed(1).padStart(9)} (${w.slowest.toFixed(1).padStart(6)})` +
    `   ${n.median.toFixed(1).padStart(7)} (${n.slowest.toFixed(1).padStart(6)})   ${(w.median / n.median).toFixed(2).padStart(5)}`);
});
