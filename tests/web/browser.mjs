// What the web page's tests share: the page served from its directory on
// 127.0.0.1, and Debian's Chromium, headless, drawing WebGL 2 through SwiftShader.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.opus': 'audio/ogg', '.jpg': 'image/jpeg', '.png': 'image/png',
};

// Serves dir's files, a precompressed FILE.gz in place of FILE where there is
// one (as scripts/web.sh serve does); resolves to { url, close, requests },
// requests naming every path asked for with its status.
export function servePage(dir) {
  const requests = [];
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://x');
    const path = normalize(decodeURIComponent(url.pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    const type = kTypes[extname(path === '/' ? 'index.html' : path)] || 'application/octet-stream';
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    let status = 200;
    try {
      const compressed = gzip ? await readFile(`${file}.gz`).catch(() => null) : null;
      const body = compressed || await readFile(file);
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-cache',
        ...(compressed ? { 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' } : {}) });
      response.end(body);
    } catch {
      status = 404;
      response.writeHead(404);
      response.end();
    }
    requests.push({ path: url.pathname, status });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((done) => server.close(done)),
  })));
}

// extraArgs: more of Chromium's switches, such as one that takes WebGL 2 away.
export function launchBrowser(extraArgs = []) {
  const args = [...extraArgs,
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--no-first-run', '--mute-audio',
    '--disable-renderer-backgrounding', '--disable-dev-shm-usage',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
  ];
  // Chromium's sandbox will not start as root (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.NV_CHROMIUM || '/usr/bin/chromium',
    headless: true, args, defaultViewport: { width: 640, height: 480, deviceScaleFactor: 1 },
  });
}

// Opens the still of demo time ms and waits for the page to say it is drawn.
export async function openStill(browser, url, ms) {
  const page = await browser.newPage();
  const said = [];
  let failed = null;
  const failure = new Promise((resolve) => { failed = resolve; });
  page.on('console', (m) => said.push(m.text()));
  page.on('pageerror', (e) => { said.push(String(e)); failed(); });
  await page.goto(`${url}index.html?t=${ms}&still`);
  const ready = page.waitForFunction((t) => document.title === `ready ${t}`, { timeout: 120000, polling: 20 }, ms);
  const drawn = await Promise.race([ready.then(() => true, () => false), failure.then(() => false)]);
  if (!drawn) throw new Error(`the still at ${ms} ms was not drawn: ${said.join(' | ')}`);
  return page;
}
