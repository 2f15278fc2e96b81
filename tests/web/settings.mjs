// The page's address settings go through the program's option table: a
// start time or a speed the table refuses is named on the page in the
// table's own line, and nothing is drawn; a speed it takes plays the picture
// and the music at that rate.
//
//   node settings.mjs PAGE_DIR
import { launchBrowser, servePage } from './browser.mjs';

const [pageDir] = process.argv.slice(2);
const server = await servePage(pageDir);
const browser = await launchBrowser();
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
const kLine = '--start needs a time in milliseconds from 0 to 300000';
try {
  for (const t of ['abc', '300001', '-5']) {
    const page = await browser.newPage();
    const said = [];
    page.on('console', (m) => said.push(m.text()));
    await page.goto(`${server.url}index.html?t=${encodeURIComponent(t)}&still`);
    const shown = await page.waitForFunction(() => document.getElementById('say').textContent,
      { timeout: 60000, polling: 20 }).then((h) => h.jsonValue(), () => '');
    check(shown === kLine, `?t=${t}: the page says "${shown}"`);
    check(said.includes(`nimbus-vale: ${kLine}`), `?t=${t}: the same line on the console`);
    check(!(await page.title()).startsWith('ready'), `?t=${t}: no still is drawn`);
    await page.close();
  }
  const kSpeedLine = '--speed needs a speed factor from 0.25 to 4, to three decimals';
  for (const speed of ['fast', '5', '0.1', '1.2345']) {
    const page = await browser.newPage();
    await page.goto(`${server.url}index.html?t=5000&speed=${encodeURIComponent(speed)}&still`);
    const shown = await page.waitForFunction(() => document.getElementById('say').textContent,
      { timeout: 60000, polling: 20 }).then((h) => h.jsonValue(), () => '');
    check(shown === kSpeedLine, `?speed=${speed}: the page says "${shown}"`);
    check(!(await page.title()).startsWith('ready'), `?speed=${speed}: no still is drawn`);
    await page.close();
  }
  {
    const page = await browser.newPage();
    await page.goto(`${server.url}index.html?t=5000&speed=0.5&still`);
    const title = await page.waitForFunction(() => document.title.startsWith('ready') && document.title,
      { timeout: 60000 }).then((h) => h.jsonValue(), () => '');
    check(title === 'ready 5000', `?speed=0.5: the still is drawn (${title})`);
    await page.close();
  }
  // Played at half speed: the music's rate, and the picture's time against the audio clock's.
  {
    const page = await browser.newPage();
    await page.goto(`${server.url}index.html?t=60000&speed=0.5`);
    await page.waitForFunction(() => document.getElementById('progress-text').textContent === 'Ready', { timeout: 120000 });
    await page.click('#start');
    await page.waitForFunction(() => soundtrack && soundtrack.source !== null, { timeout: 60000 });
    const reading = () => page.evaluate(() => ({
      rate: soundtrack.source ? soundtrack.source.playbackRate.value : -1,
      demo: Number(document.getElementById('slider').value),
      heard: soundtrack.heardSeconds() * 1000,
    }));
    await page.waitForFunction(() => Number(document.getElementById('slider').value) > 60000, { timeout: 30000 });
    const a = await reading();
    await new Promise((r) => setTimeout(r, 3000));
    const b = await reading();
    check(a.rate === 0.5, `?speed=0.5: the music plays at rate ${a.rate}`);
    const ratio = (b.demo - a.demo) / (b.heard - a.heard);
    // The slider moves in steps of up to 50 ms, which the 3 s allow for.
    check(ratio > 0.4 && ratio < 0.6, `?speed=0.5: the demo time runs at ${ratio.toFixed(2)} of the clock heard`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
