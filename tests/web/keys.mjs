// The demo's live-control keys in the page, pressed in headless Chromium
// after the start button: each is seen where it acts, in the music the
// program cues (its demo time) and in the picture. The loop is Shift+L here
// (l is ten seconds on, as in video players), and Escape, the browser's key
// for leaving full screen, does not end the show. A held key's repeats fold
// as natively. And the page in a browser without WebGL 2.
//
//   node keys.mjs PAGE_DIR NATIVE_BUILD
import { readFile } from 'node:fs/promises';
import { launchBrowser, servePage } from './browser.mjs';

const [pageDir, nativeBuild] = process.argv.slice(2);
const starts = (await readFile(`${nativeBuild}/timeline.tsv`, 'utf8')).split('\n')
  .map((l) => l.split('\t')).filter((f) => f[0] === 'window').map((f) => ({ start: Number(f[1]), end: Number(f[2]) }));
const kStartMs = 39000;  // near the star burst's end (17000 ... 40200)
const starBurst = starts.find((w) => w.start <= kStartMs && kStartMs <= w.end && w.end < 41000);
// A jump lands where it was asked for from the moment the page took the key:
// at the earliest the time heard before the press, at the latest that time
// plus however long the press took to show (a loaded machine draws slowly),
// and a little for the clocks read on two sides.
const kSlackMs = 150;

const server = await servePage(pageDir);
const browser = await launchBrowser();
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
try {
  const page = await browser.newPage();
  const said = [];
  page.on('pageerror', (e) => said.push(String(e)));
  await page.goto(`${server.url}index.html?t=${kStartMs}`);
  await page.waitForFunction(() => !document.getElementById('start').disabled, { timeout: 60000 });
  await page.click('#start');
  const playing = () => page.waitForFunction(() => soundtrack && soundtrack.source !== null, { timeout: 60000 });
  const paused = () => page.waitForFunction(() => soundtrack.source === null, { timeout: 20000 });
  const cued = () => page.evaluate(() => Math.round(soundtrack.offset * 1000));
  // The demo time being heard.
  const heard = () => page.evaluate(() => soundtrack.offset * 1000 + (soundtrack.heardSeconds() - soundtrack.startedAt) * 1000);
  // Presses key and waits for the music to start again from a new cue.
  const jump = async (key) => {
    const before = await page.evaluate(() => soundtrack.startedAt);
    const from = await heard();
    const pressed = Date.now();
    await page.keyboard.press(key);
    await page.waitForFunction((b) => soundtrack.source !== null && soundtrack.startedAt !== b, { timeout: 20000 }, before);
    return { from, to: await cued(), waited: Date.now() - pressed };
  };
  const shot = () => page.screenshot({ encoding: 'base64' });

  await playing();
  check(await cued() === kStartMs, `index.html?t=${kStartMs} starts the music at ${kStartMs} ms (${await cued()})`);

  const shiftL = async () => {
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyL');
    await page.keyboard.up('Shift');
  };
  await shiftL();
  const looped = await page.waitForFunction((s) => Math.round(soundtrack.offset * 1000) === s && soundtrack.source !== null,
    { timeout: 20000 }, starBurst.start).then(() => true, () => false);
  check(looped, `Shift+L loops the window: past its end (${starBurst.end} ms) the music starts again at ${starBurst.start} ms`);
  await shiftL();

  await page.keyboard.press('Space');
  await paused();
  const held = await cued();
  const still1 = await shot();
  await new Promise((r) => setTimeout(r, 300));
  check(await shot() === still1, `Space pauses: the music rests at ${held} ms and the picture holds`);
  await page.keyboard.press('KeyT');
  await new Promise((r) => setTimeout(r, 300));
  check(await shot() !== still1, 'T shows the overlay over the held picture');
  await page.keyboard.press('KeyT');
  await new Promise((r) => setTimeout(r, 300));
  check(await shot() === still1, 'T again hides it');
  await page.keyboard.press('Space');
  await playing();
  check(await cued() === held, `Space again plays on from exactly ${held} ms (${await cued()})`);
  // Held, a toggle acts once: the page hands on the press, its repeats and the
  // release, and the program folds the repeats (each taken alone, the four
  // would leave it playing).
  await page.keyboard.down('Space');
  for (let i = 0; i < 3; ++i) await page.keyboard.down('Space');
  await page.keyboard.up('Space');
  await paused();
  await new Promise((r) => setTimeout(r, 500));
  check(await page.evaluate(() => soundtrack.source === null), 'Space held through three repeats pauses once');
  await page.keyboard.press('KeyK');
  const resumed = await page.waitForFunction(() => soundtrack.source !== null, { timeout: 20000 }).then(() => true, () => false);
  check(resumed, 'k plays on again');

  for (const [key, step] of [['ArrowRight', 1000], ['ArrowUp', 10000], ['ArrowLeft', -1000], ['ArrowDown', -10000],
    ['KeyL', 10000], ['KeyJ', -10000]]) {
    const { from, to, waited } = await jump(key);
    const d = to - from;
    check(d >= step && d <= step + waited + kSlackMs,
      `${key} moves ${step} ms: from ${Math.round(from)} to ${to} ms, the key shown ${waited} ms after its press`);
  }
  {
    const { from, to } = await jump('PageDown');
    const next = Math.min(...starts.map((w) => w.start).filter((s) => s > from));
    check(to === next, `Page Down goes to the next window's start, ${next} ms (${to})`);
    const back = await jump('PageUp');
    const prev = Math.max(0, ...starts.map((w) => w.start).filter((s) => s < back.from - 1000));
    check(back.to === prev, `Page Up, just after a start, goes to the window before, ${prev} ms (${back.to})`);
  }
  {
    const { to } = await jump('Home');
    check(to === 0, `Home goes to the start (${to})`);
  }
  {
    const before = await heard();
    await page.keyboard.press('Escape');
    await new Promise((r) => setTimeout(r, 1000));
    const after = await heard();
    check(await page.evaluate(() => soundtrack.source !== null) && after > before + 500,
      `Escape leaves the show playing (the music from ${Math.round(before)} to ${Math.round(after)} ms a second later)`);
  }
  if (said.length > 0) check(false, `the page reported errors: ${said.join(' | ')}`);
} catch (e) {
  check(false, `the keys test stopped: ${e.message}`);
} finally {
  await browser.close();
}
// Where WebGL 2 is missing, the page says so in one line of text, and offers no start.
const plain = await launchBrowser(['--disable-webgl2']);
try {
  const page = await plain.newPage();
  await page.goto(`${server.url}index.html`);
  const text = await page.waitForFunction(() => !document.getElementById('start') && document.body.innerText,
    { timeout: 20000 }).then((h) => h.jsonValue(), () => page.evaluate(() => document.body.innerText));
  check(typeof text === 'string' && /WebGL 2/.test(text) && text.trim().split('\n').length === 1,
    `without WebGL 2 the page shows one line: "${text}"`);
} finally {
  await plain.close();
  await server.close();
}
if (failures.length > 0) process.exit(1);
