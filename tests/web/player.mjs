// The page as a viewer meets it, in headless Chromium: loading before Start
// with a picture up, the controls over the picture (slider, play, chapters,
// full screen) driven by clicks, keys and taps, the address following the
// paused time, the canvas following the window and a phone's rotation, a lost
// GL context coming back, Media Session, the end screen's "Watch again"; and
// the faults a page can meet (a damaged program, a soundtrack cut short, a
// bad start time, no activation for the sound), each said in one line.
//
//   node player.mjs PAGE_DIR NATIVE_BUILD WORK_DIR
import { copyFile, mkdir, readdir, readFile, rm, symlink, truncate } from 'node:fs/promises';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, servePage } from './browser.mjs';

const [pageDir, nativeBuild, work] = process.argv.slice(2);
const windows = (await readFile(`${nativeBuild}/timeline.tsv`, 'utf8')).split('\n')
  .map((l) => l.split('\t')).filter((f) => f[0] === 'window')
  .map((f) => ({ start: Number(f[1]), name: f[4] })).sort((a, b) => a.start - b.start);

const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's state as a viewer sees it, read from the page.
const state = (page) => page.evaluate(() => ({
  slider: Number(document.getElementById('slider').value),
  playing: typeof soundtrack !== 'undefined' && soundtrack !== null && soundtrack.source !== null,
  cued: soundtrack ? Math.round(soundtrack.offset * 1000) : -1,
  heard: soundtrack && soundtrack.source ? soundtrack.offset * 1000 + (soundtrack.heardSeconds() - soundtrack.startedAt) * 1000 : -1,
  canvas: [canvas.width, canvas.height],
  search: location.search,
  say: document.getElementById('say').textContent,
}));
// Opens the page and watches it: page errors and failed requests are faults.
async function open(browser, server, query, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('requestfailed', (r) => page.errors.push(`${r.url()} failed`));
  // The screen's wake lock, as the page asks for it and lets it go.
  await page.evaluateOnNewDocument(() => {
    window.wakeLocks = { asked: 0, held: 0 };
    if (!navigator.wakeLock) return;
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) => {
      wakeLocks.asked += 1;
      return request(type).then((lock) => {
        wakeLocks.held += 1;
        lock.addEventListener('release', () => { wakeLocks.held -= 1; });
        return lock;
      });
    };
  });
  await page.goto(`${server.url}index.html${query}`);
  return page;
}
const readyToStart = (page) => page.waitForFunction(
  () => document.getElementById('progress-text').textContent === 'Ready', { timeout: 120000 });
const playing = (page) => page.waitForFunction(() => soundtrack && soundtrack.source !== null, { timeout: 60000 });
const paused = (page) => page.waitForFunction(() => soundtrack && soundtrack.source === null && document.body.classList.contains('paused'),
  { timeout: 20000 });
// Waits for the music to start again from a cue near `ms`.
const cuedNear = (page, ms, slack) => page.waitForFunction((t, s) => soundtrack.source !== null &&
  Math.abs(soundtrack.offset * 1000 - t) <= s, { timeout: 30000 }, ms, slack).then(() => true, () => false);

const server = await servePage(pageDir);
const browser = await launchBrowser();
try {
  // ---- Before Start: the program and soundtrack come, a picture shows, the head says what it is.
  const page = await open(browser, server, '?t=1m30s', { width: 1280, height: 720, deviceScaleFactor: 1 });
  await readyToStart(page);
  const before = server.requests.map((r) => r.path);
  check(['/nimbus-vale.wasm', '/nimbus-vale.js', '/soundtrack.opus'].every((p) => before.includes(p)),
    `before Start the page has fetched the program and the soundtrack (${before.join(' ')})`);
  const front = await page.evaluate(() => {
    const image = getComputedStyle(document.getElementById('front')).backgroundImage;
    const meta = (name) => document.querySelector(`meta[name="${name}"], meta[property="${name}"]`)?.content || '';
    return { image, visible: document.getElementById('front').offsetHeight > 0, title: document.title,
      description: meta('description'), ogImage: meta('og:image'), ogTitle: meta('og:title'),
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      noscript: document.querySelector('noscript')?.textContent || '' };
  });
  check(front.visible && /poster\.jpg/.test(front.image) && before.includes('/poster.jpg'),
    `before Start the front shows the poster (${front.image})`);
  check(front.description.length > 20 && front.ogTitle === 'Nimbus Vale' && front.ogImage === 'poster.jpg' &&
    front.icon === 'icon.png' && before.includes('/icon.png') && /JavaScript/.test(front.noscript),
    'the head has a description, Open Graph tags with the poster, an icon; a <noscript> line');
  // The address's t, in every form, through the page's reading and the program's check.
  const times = await page.evaluate(() => [['90000', 90000], ['1m30s', 90000], ['90s', 90000], ['2m', 120000],
    ['0', 0], ['300000', 300000], ['300001', -1], ['4294968296', -1], ['1e3', -1], ['-5', -1], ['1m3x', -1], ['', -1]]
    .map(([t, want]) => [t, want, Module.ccall('nvCheckStart', 'number', ['string'], [addressTime(t)])]));
  const wrong = times.filter(([, want, got]) => want !== got);
  // (The refused ones left their line up; the page's own start cleared its own.)
  await page.evaluate(() => document.getElementById('say').classList.remove('shown'));
  check(wrong.length === 0, `t= is read as --start is, 1m30s and 90s converted (${times.map(([t, , g]) => `${t || '""'}:${g}`).join(' ')})`);

  // ---- Start, at the address's 1m30s; the slider follows the music.
  await page.click('#start');
  await playing(page);
  let s = await state(page);
  check(s.cued === 90000, `?t=1m30s starts the music at 90000 ms (${s.cued})`);
  await sleep(1500);
  s = await state(page);
  const label = await page.evaluate(() => {
    const e = document.getElementById('slider');
    return `${e.type} "${e.getAttribute('aria-label')}" max ${e.max}`;
  });
  check(Math.abs(s.slider - s.heard) < 250 && s.slider > 90500,
    `the time slider (${label}) follows the music: at ${s.slider} ms with ${Math.round(s.heard)} ms heard`);
  // Nothing covers the picture during play once the pointer rests.
  await page.mouse.move(640, 300);
  await sleep(3600);
  const covered = await page.evaluate(() => getComputedStyle(document.getElementById('controls')).visibility);
  check(covered === 'hidden', `with the pointer at rest the controls leave the picture (${covered})`);
  // Tab brings them back, the focus on the first of them (the slider), and drawn.
  await page.keyboard.press('Tab');
  const tabbed = await page.evaluate(() => [document.getElementById('controls').contains(document.activeElement),
    document.activeElement.id, getComputedStyle(document.getElementById('controls')).visibility,
    getComputedStyle(document.activeElement).outlineStyle]);
  check(tabbed[0] && tabbed[2] === 'visible' && tabbed[3] !== 'none',
    `Tab reaches the controls with a visible focus (${tabbed.join(', ')})`);
  await page.evaluate(() => canvas.focus());

  // A click on the slider seeks there.
  await page.mouse.move(640, 300);
  const box = await page.evaluate(() => {
    const r = document.getElementById('slider').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  await page.mouse.click(box.x + box.w * 0.75, box.y + box.h / 2);
  check(await cuedNear(page, 225000, 3000), `a click at three quarters of the slider seeks to about 225000 ms (${(await state(page)).cued})`);

  // A drag along it seeks to where it is let go.
  await page.mouse.move(box.x + box.w * 0.75, box.y + box.h / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.w * 0.4, box.y + box.h / 2, { steps: 8 });
  await page.mouse.up();
  check(await cuedNear(page, 120000, 3000), `a drag on the slider to 40 % seeks to about 120000 ms (${(await state(page)).cued})`);

  // k pauses, and the address holds the time; a click on the picture plays on, another pauses.
  await page.keyboard.press('KeyK');
  await paused(page);
  await sleep(200);
  s = await state(page);
  check(s.search.includes(`t=${s.cued}`) && s.slider === s.cued, `k pauses at ${s.cued} ms; the address says ${s.search}`);
  const locks = await page.evaluate(() => wakeLocks);
  check(locks.asked >= 1 && locks.held === 0, `the screen's wake lock was asked for during play and let go on pause (${JSON.stringify(locks)})`);
  await page.mouse.click(640, 300);
  await playing(page);
  check(true, 'a click on the picture plays on');
  await page.mouse.click(640, 300);
  await paused(page);
  check(true, 'another click on the picture pauses');
  // The viewer's keys, paused: each lands where it says, and the show stays paused.
  const keyed = [];
  for (const [key, want] of [['Digit5', () => 150000], ['KeyJ', (t) => t - 10000], ['KeyL', (t) => t + 10000],
    ['Period', (t) => [t + 1, t + 17]], ['Comma', (t) => [t - 17, t - 1]], ['Home', () => 0], ['Digit9', () => 270000]]) {
    const from = (await state(page)).cued;
    const range = [want(from)].flat();
    const [low, high] = [range[0], range[range.length - 1]];
    await page.keyboard.press(key);
    const landed = await page.waitForFunction((a, b) => soundtrack.source === null && soundtrack.offset * 1000 >= a - 0.5 &&
      soundtrack.offset * 1000 <= b + 0.5 && document.body.classList.contains('paused'), { timeout: 20000 }, low, high)
      .then(() => true, () => false);
    keyed.push(`${key} ${from}->${(await state(page)).cued}${landed ? '' : ' (WRONG)'}`);
  }
  check(keyed.every((k) => !k.includes('WRONG')), `paused, the keys 5 j l . , Home 9 land where they say: ${keyed.join(', ')}`);
  await page.keyboard.press('KeyM');
  const mutedGain = await page.evaluate(() => soundtrack.gain.gain.value);
  await page.keyboard.press('KeyM');
  const soundGain = await page.evaluate(() => soundtrack.gain.gain.value);
  check(mutedGain === 0 && soundGain === 1, `m mutes (gain ${mutedGain}) and m again brings the sound back (${soundGain})`);
  await page.keyboard.press('KeyK');
  await playing(page);

  // Every window has a chapter that jumps to its start.
  const chapters = await page.evaluate(() => [...document.querySelectorAll('#chapters button')].map((b) => b.textContent));
  check(chapters.length === windows.length && windows.every((w, i) => chapters[i].endsWith(w.name)),
    `the chapter list names the ${windows.length} windows in order (${chapters.join(', ')})`);
  const jumps = [];
  for (let i = 0; i < windows.length; ++i) {
    await page.mouse.move(600, 300);
    const listOpen = await page.evaluate(() => !document.getElementById('chapters').hidden);
    if (!listOpen) await page.click('#chapters-button');
    await page.click(`#chapters li:nth-child(${i + 1}) button`);
    const want = i === 0 ? 0 : windows[i].start;
    if (!await cuedNear(page, want, 0)) jumps.push(`${windows[i].name} (${(await state(page)).cued})`);
  }
  check(jumps.length === 0, `each chapter jumps to its window's start${jumps.length ? `; not: ${jumps.join(', ')}` : ''}`);

  // f enters full screen and leaves it.
  await page.keyboard.press('KeyF');
  const entered = await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 }).then(() => true, () => false);
  await page.keyboard.press('KeyF');
  const left = await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).then(() => true, () => false);
  check(entered && left, `f enters full screen (${entered}) and leaves it (${left})`);

  // The drawing buffer follows the window.
  await page.setViewport({ width: 900, height: 500, deviceScaleFactor: 1 });
  const resized = await page.waitForFunction(() => canvas.width === 900 && canvas.height === 500, { timeout: 5000 })
    .then(() => true, () => false);
  check(resized && (await state(page)).playing, `after a resize to 900x500 the drawing buffer is ${(await state(page)).canvas.join('x')}, still playing`);

  // Media Session names the demo and the window playing.
  const media = await page.evaluate(() => {
    const m = navigator.mediaSession.metadata;
    return m ? { title: m.title, album: m.album, art: m.artwork.length } : null;
  });
  const playingWindow = (await page.evaluate(() => document.getElementById('chapter-now').textContent));
  check(media && media.title === 'Nimbus Vale' && media.album === playingWindow && media.art > 0,
    `Media Session: ${JSON.stringify(media)}`);

  // A lost context comes back, and the run goes on.
  await page.evaluate(() => { window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context'); });
  await page.evaluate(() => loseContext.loseContext());
  await sleep(300);
  const lostShot = await page.screenshot({ encoding: 'base64' });
  const lostAt = (await state(page)).slider;
  const restored = Date.now();
  await page.evaluate(() => loseContext.restoreContext());
  // How long it takes is reported, not held to: a loaded machine rebuilds the scenes slowly.
  const back = await page.waitForFunction((t) => Number(document.getElementById('slider').value) > t + 300,
    { timeout: 30000 }, lostAt).then(() => true, () => false);
  const backMs = Date.now() - restored;
  await page.evaluate(() => { document.getElementById('controls').style.visibility = 'hidden'; });
  const backShot = await page.screenshot({ encoding: 'base64' });
  await page.evaluate(() => { document.getElementById('controls').style.visibility = ''; });
  check(back && backShot !== lostShot && (await state(page)).playing,
    `a lost GL context comes back (the run on again ${backMs} ms after the restore) and the picture goes on`);

  // The end: the end screen offers "Watch again", which plays from the start with no reload.
  await page.evaluate(() => { window.sameDocument = true; });
  await page.keyboard.press('End');
  const endShown = await page.waitForFunction(() => !document.getElementById('end').hidden, { timeout: 30000 })
    .then(() => true, () => false);
  const again = await page.evaluate(() => document.getElementById('again').textContent);
  check(endShown && again === 'Watch again', `at 5:00 the end screen offers "${again}"`);
  await page.click('#again');
  const restarted = await cuedNear(page, 0, 0);
  check(restarted && await page.evaluate(() => window.sameDocument === true && document.getElementById('end').hidden),
    '"Watch again" plays from the start, in the same page');
  if (page.errors.length > 0) check(false, `the page reported: ${page.errors.join(' | ')}`);
  await page.close();

  // ---- A phone: a tap shows the controls (and does not pause); turned, the buffer follows.
  // It asks for reduced motion: nothing starts by itself, nothing fades.
  const phone = await browser.newPage();
  phone.errors = [];
  phone.on('pageerror', (e) => phone.errors.push(String(e)));
  await phone.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await phone.goto(`${server.url}index.html`);
  await readyToStart(phone);
  await sleep(500);
  const still = await phone.evaluate(() => [soundtrack === null, getComputedStyle(document.getElementById('end')).animationName,
    getComputedStyle(document.getElementById('controls')).transitionDuration]);
  check(still[0] && still[1] === 'none' && /^0s/.test(still[2]),
    `with reduced motion asked for, the page waits for Start and nothing fades (${still.join(', ')})`);
  await phone.tap('#start');
  await playing(phone);
  await sleep(3600);
  await phone.touchscreen.tap(195, 300);
  await sleep(300);
  const tapped = await phone.evaluate(() => document.body.classList.contains('chrome') && soundtrack.source !== null);
  check(tapped, 'on a phone a tap on the picture shows the controls and the show plays on');
  await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
  const turned = await phone.waitForFunction(() => canvas.width === 2532 && canvas.height === 1170, { timeout: 5000 })
    .then(() => true, () => false);
  check(turned, `a 390x844 phone at dpr 3 turned to landscape: the drawing buffer is ${(await state(phone)).canvas.join('x')} (2532x1170)`);
  if (phone.errors.length > 0) check(false, `the phone's page reported: ${phone.errors.join(' | ')}`);
  await phone.close();

  // A 4K screen at scale 3 asks for more than the GL draws: the buffer the
  // browser grants, in the window's shape, drawn to whole.
  const huge = await open(browser, server, '', { width: 3840, height: 2160, deviceScaleFactor: 3 });
  // The program says the frame it fits to as it opens the display (its first frame at that size is slow on the CPU).
  const frameSaid = new Promise((resolve) => huge.on('console', (m) => {
    const f = /frame (\d+x\d+)/.exec(m.text());
    if (f) resolve(f[1]);
  }));
  await readyToStart(huge);
  await huge.click('#start');
  const frame = await frameSaid;
  const granted = await huge.evaluate(() => {
    const gl = canvas.getContext('webgl2');
    return { canvas: [canvas.width, canvas.height], buffer: [gl.drawingBufferWidth, gl.drawingBufferHeight],
      most: gl.getParameter(gl.MAX_VIEWPORT_DIMS)[0] };
  });
  check(granted.canvas.join('x') === granted.buffer.join('x') && frame === granted.buffer.join('x') &&
    granted.canvas[0] <= granted.most && Math.abs(granted.canvas[0] / granted.canvas[1] - 16 / 9) < 0.005,
    `3840x2160 at scale 3 (11520x6480 asked): the canvas is ${granted.canvas.join('x')}, the buffer granted ` +
    `${granted.buffer.join('x')}, within ${granted.most}, 16:9; the program draws a ${frame} frame`);
  await huge.close();

  // scripts/web.sh serve sends FILE.gz for FILE, with FILE's type, to a browser that takes gzip.
  const serve = spawn(fileURLToPath(new URL('../../scripts/web.sh', import.meta.url)), ['serve', '--out', pageDir, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    const address = await new Promise((resolve, reject) => {
      serve.stdout.on('data', (d) => { const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d)); if (m) resolve(m[0]); });
      serve.on('exit', () => reject(new Error('scripts/web.sh serve ended')));
    });
    const wasm = await readFile(join(pageDir, 'nimbus-vale.wasm'));
    const got = [];
    for (const encoding of ['gzip', 'identity']) {
      const r = await fetch(`${address}nimbus-vale.wasm`, { headers: { 'Accept-Encoding': encoding } });
      const body = Buffer.from(await r.arrayBuffer());
      got.push({ encoding: r.headers.get('content-encoding'), type: r.headers.get('content-type'),
        length: Number(r.headers.get('content-length')), same: body.equals(wasm) });
    }
    check(got[0].encoding === 'gzip' && got[0].length < wasm.length / 4 && got[1].encoding === null &&
      got[1].length === wasm.length && got.every((g) => g.type === 'application/wasm' && g.same),
      `scripts/web.sh serve: the program as gzip (${got[0].length} bytes) or as it is (${got[1].length}), ` +
      'as application/wasm, the same bytes either way');
  } finally {
    serve.kill();
  }

  const failed = server.requests.filter((r) => r.status !== 200);
  check(failed.length === 0, `every request was answered (${server.requests.length} requests, ` +
    `${failed.map((r) => `${r.path} ${r.status}`).join(', ') || 'none failed'})`);
} catch (e) {
  check(false, `the player test stopped: ${e.message}`);
} finally {
  await browser.close();
}

// ---- Faults: a damaged program, a soundtrack cut short; each one line on the page.
async function damagedPage(name, damage) {
  const dir = join(work, name);
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
  for (const f of await readdir(pageDir)) {
    if (!f.startsWith('tree-') && !f.endsWith('.gz')) await symlink(join(pageDir, f), join(dir, f));
  }
  await damage(dir);
  return dir;
}
const cut = (file, bytes) => async (dir) => {
  await rm(join(dir, file));
  await copyFile(join(pageDir, file), join(dir, file));
  await truncate(join(dir, file), bytes);
};
const plainBrowser = await launchBrowser(['--autoplay-policy=document-user-activation-required']);
try {
  for (const [name, damage, pattern] of [
    ['no-wasm', (dir) => rm(join(dir, 'nimbus-vale.wasm')), /nimbus-vale\.wasm did not load \(404/],
    ['cut-wasm', cut('nimbus-vale.wasm', 100000), /nimbus-vale\.wasm is damaged or cut short/],
  ]) {
    for (const query of ['', '?t=0&still']) {
      const dir = await damagedPage(name, damage);
      const faulty = await servePage(dir);
      const page = await plainBrowser.newPage();
      await page.goto(`${faulty.url}index.html${query}`);
      const line = await page.waitForFunction(() => document.getElementById('say').textContent, { timeout: 30000 })
        .then((h) => h.jsonValue(), () => '');
      check(pattern.test(line) && !line.includes('\n'), `${name}${query}: the page says "${line}"`);
      await page.close();
      await faulty.close();
    }
  }
  {
    const dir = await damagedPage('cut-soundtrack', cut('soundtrack.opus', 20000));
    const faulty = await servePage(dir);
    const page = await plainBrowser.newPage();
    await page.goto(`${faulty.url}index.html`);
    await readyToStart(page);
    const line = await page.evaluate(() => document.getElementById('say').textContent);
    check(/soundtrack is cut short/.test(line), `a soundtrack cut to 20000 bytes: the page says "${line}"`);
    await page.close();
    await faulty.close();
  }
  {
    // A start with no user activation (a script's click, before the page ever
    // had a gesture; puppeteer's own calls would count as one): the music
    // waits for the next gesture, and says so.
    const page = await plainBrowser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.addEventListener('DOMContentLoaded', () => {
        const tick = () => {
          if (document.getElementById('progress-text').textContent === 'Ready') {
            window.unaskedState = 'clicked';
            document.getElementById('start').click();
          } else {
            setTimeout(tick, 50);
          }
        };
        tick();
      });
    });
    // Nothing of the test may touch the page before the program runs: the console says when.
    const started = new Promise((resolve) => page.on('console', (m) => { if (/frame \d+x\d+/.test(m.text())) resolve(); }));
    await page.goto(`${server.url}index.html?t=1e3`);
    let timer;
    await Promise.race([started, new Promise((r) => { timer = setTimeout(r, 120000); })]);
    clearTimeout(timer);
    const bad = await page.evaluate(() => document.getElementById('say').textContent);
    await playing(page);
    await sleep(300);
    const waiting = await page.evaluate(() => [soundtrack.context.state, document.getElementById('say').textContent]);
    check(/t=1e3/.test(bad) && /0 to 300000/.test(bad), `?t=1e3: the page says "${bad}"`);
    await page.mouse.click(320, 240);
    const resumed = await page.waitForFunction(() => soundtrack.context.state === 'running', { timeout: 5000 })
      .then(() => true, () => false);
    const after = await page.evaluate(() => document.getElementById('say').textContent);
    check(waiting[0] === 'suspended' && /click or a key/.test(waiting[1]) && resumed && !/click or a key/.test(after),
      `a start with no activation: the context ${waiting[0]}, the page says "${waiting[1]}"; a click resumes it (${resumed})`);
    await page.close();
  }
} catch (e) {
  check(false, `the fault cases stopped: ${e.message}`);
} finally {
  await plainBrowser.close();
  await server.close();
}
if (failures.length > 0) process.exit(1);
