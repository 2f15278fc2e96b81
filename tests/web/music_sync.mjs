// How the picture's clock sits against the music's: the page played in
// headless Chromium for a while, each frame's clock reading (what the program
// draws by) set beside the audio context's own time. Prints the offset (the
// picture behind the context's clock) and its drift per minute. A benchmark
// run by hand, never by ctest: it plays in real time.
//
//   node music_sync.mjs PAGE_DIR [SECONDS]
import { launchBrowser, servePage } from './browser.mjs';

const [pageDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 60);
const server = await servePage(pageDir);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(() => !document.getElementById('start').disabled, { timeout: 120000 });
  await page.click('#start');
  await page.waitForFunction(() => window.Module && Module.page && soundtrack && soundtrack.source, { timeout: 120000 });
  await page.evaluate(() => {
    window.syncSamples = [];
    const read = Module.page.clockMs;
    Module.page.clockMs = () => {
      const ms = read();
      syncSamples.push([performance.now(), ms, soundtrack.context.currentTime * 1000]);
      return ms;
    };
  });
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const samples = await page.evaluate(() => syncSamples);
  // Offset: context time less the picture's clock; drift: its least-squares slope against wall time.
  const xs = samples.map((s) => (s[0] - samples[0][0]) / 60000);
  const ys = samples.map((s) => s[2] - s[1]);
  const n = xs.length;
  const mx = xs.reduce((a, b) => a + b) / n, my = ys.reduce((a, b) => a + b) / n;
  let sxy = 0, sxx = 0;
  for (let i = 0; i < n; ++i) { sxy += (xs[i] - mx) * (ys[i] - my); sxx += (xs[i] - mx) ** 2; }
  const latency = await page.evaluate(() => (soundtrack.context.outputLatency || 0) * 1000);
  console.log(`${n} frames over ${seconds} s: the picture's clock ${my.toFixed(1)} ms behind the context's ` +
    `(output latency reported ${latency.toFixed(1)} ms), drift ${(sxy / sxx).toFixed(3)} ms a minute`);
} finally {
  await browser.close();
  await server.close();
}
