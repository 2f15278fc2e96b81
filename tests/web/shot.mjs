import { launchBrowser, openStill, servePage } from './browser.mjs';
const [dir, ms, out] = process.argv.slice(2);
const server = await servePage(dir);
const browser = await launchBrowser();
const page = await openStill(browser, server.url, Number(ms));
await page.screenshot({ path: out, clip: { x: 0, y: 0, width: 640, height: 480 } });
await browser.close();
await server.close();
