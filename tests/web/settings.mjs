// The page's address settings go through the program's option table: a
// start time the table refuses is named on the page in the table's own line,
// and nothing is drawn.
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
} finally {
  await browser.close();
  await server.close();
}
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
