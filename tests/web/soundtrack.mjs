// The page's soundtrack against the capture's (the WAV the page's Opus was
// made from): decoded by Chromium, it must stay within the codec's own error
// (ffmpeg's decode of the same file against the WAV, the reference) and line
// up to the sample; and a seek of the page's player (Soundtrack.cue, then
// start, as the program drives it) must land on the sample it names.
//
//   node soundtrack.mjs PAGE_DIR CAPTURE_WAV
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { launchBrowser, servePage } from './browser.mjs';

const run = promisify(execFile);
const [pageDir, wavPath] = process.argv.slice(2);
const kRate = 48000;
const kStretch = 4800;  // samples per compared stretch: 0.1 s
const kStarts = [1.5, 30.01, 61.003, 123.457, 187.5, 249.999, 298.2].map((s) => Math.round(s * kRate));
const kSeekMs = 123457;  // not on a 20 ms Opus frame: the seek must land between frames

// 16-bit stereo PCM from a WAV file, as floats in -1 ... 1, one array per channel.
function readWav(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length && bytes.toString('ascii', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  if (at + 8 > bytes.length) throw new Error(`${wavPath} has no data chunk`);
  const frames = bytes.readUInt32LE(at + 4) / 4;
  const pcm = new Int16Array(bytes.buffer, bytes.byteOffset + at + 8, frames * 2);
  const channels = [new Float32Array(frames), new Float32Array(frames)];
  for (let i = 0; i < frames; ++i) {
    channels[0][i] = pcm[2 * i] / 32768;
    channels[1][i] = pcm[2 * i + 1] / 32768;
  }
  return channels;
}

// Signal-to-error ratio in dB of `got` (stretches taken at kStarts) against `want` at the same places + lag.
function snr(got, want, lag = 0) {
  let signal = 0, error = 0;
  kStarts.forEach((start, k) => {
    for (let c = 0; c < 2; ++c) {
      for (let i = 0; i < kStretch; ++i) {
        const w = want[c][start + i + lag];
        signal += w * w;
        error += (got[k][c][i] - w) ** 2;
      }
    }
  });
  return 10 * Math.log10(signal / error);
}

const wav = readWav(await readFile(wavPath));
const { stdout } = await run('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', `${pageDir}/soundtrack.opus`,
  '-f', 'f32le', '-ac', '2', '-ar', String(kRate), '-'], { encoding: 'buffer', maxBuffer: 1 << 30 });
const interleaved = new Float32Array(stdout.buffer, stdout.byteOffset, stdout.length / 4);
const reference = [0, 1].map((c) => Float32Array.from({ length: interleaved.length / 2 }, (_, i) => interleaved[2 * i + c]));
const stretchesOf = (channels) => kStarts.map((start) => channels.map((data) => data.subarray(start, start + kStretch)));

const server = await servePage(pageDir);
const browser = await launchBrowser();
let page;
try {
  page = await browser.newPage();
  await page.goto(`${server.url}index.html`);
  page.result = await page.evaluate(async (starts, stretch, seekMs) => {
    const decoder = new OfflineAudioContext(2, 1, 48000);
    const buffer = await decodeSoundtrack(decoder, await fetchSoundtrack());
    const take = (data, start) => Array.from(data.subarray(start, start + stretch));
    const stretches = starts.map((s) => [0, 1].map((c) => take(buffer.getChannelData(c), s)));
    // The page's player on a context that renders as fast as it can.
    const context = new OfflineAudioContext(2, stretch, 48000);
    const player = new Soundtrack(context, buffer);
    player.cue(seekMs);
    player.start();
    const played = await context.startRendering();
    const at = (seekMs * 48000) / 1000;
    // How far the played samples are from the buffer's at the seek, and one sample either side.
    const apart = (shift) => {
      let most = 0;
      for (let c = 0; c < 2; ++c) {
        const p = played.getChannelData(c), b = buffer.getChannelData(c);
        for (let i = 0; i < stretch; ++i) most = Math.max(most, Math.abs(p[i] - b[at + shift + i]));
      }
      return most;
    };
    return { rate: buffer.sampleRate, length: buffer.length, stretches,
      seek: { exact: apart(0), early: apart(-1), late: apart(1),
        played: [0, 1].map((c) => take(played.getChannelData(c), 0)) } };
  }, kStarts, kStretch, kSeekMs);
} finally {
  await browser.close();
  await server.close();
}

const r = page.result;
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
check(r.rate === kRate, `decoded at ${r.rate} Hz, the capture's ${kRate} Hz`);
check(Math.abs(r.length - wav[0].length) <= kRate / 50,
  `decoded ${r.length} samples, the WAV has ${wav[0].length} (within one 20 ms Opus frame)`);
const codec = snr(stretchesOf(reference), wav);
const page0 = snr(r.stretches, wav);
check(page0 >= codec - 1, `the page's decode is ${page0.toFixed(1)} dB from the WAV; ffmpeg's decode, the codec's ` +
  `own error, is ${codec.toFixed(1)} dB`);
const agreement = snr(r.stretches, reference);
check(agreement >= codec + 10,
  `the page's decode and ffmpeg's agree far more closely (${agreement.toFixed(1)} dB) than either with the WAV`);
const lags = [-2, -1, 1, 2].map((lag) => snr(r.stretches, wav, lag));
check(lags.every((l) => l < page0 - 3), `a shift of one or two samples makes it worse (${lags.map((l) => l.toFixed(1)).join(', ')} dB)`);
check(r.seek.exact === 0, `the seek to ${kSeekMs} ms plays the decoded samples from there exactly (largest difference ${r.seek.exact})`);
check(r.seek.early > 0 && r.seek.late > 0, `and not those one sample before or after (${r.seek.early.toFixed(4)}, ${r.seek.late.toFixed(4)})`);
const seekStart = (kSeekMs * kRate) / 1000;
const seekSnr = (() => {
  let signal = 0, error = 0;
  for (let c = 0; c < 2; ++c) {
    for (let i = 0; i < kStretch; ++i) {
      const w = wav[c][seekStart + i];
      signal += w * w;
      error += (r.seek.played[c][i] - w) ** 2;
    }
  }
  return 10 * Math.log10(signal / error);
})();
check(seekSnr >= codec - 3, `what the seek plays is ${seekSnr.toFixed(1)} dB from the WAV at ${kSeekMs} ms`);
if (failures.length > 0) process.exit(1);
