// The page around the program: the start button, full screen, the soundtrack
// and its clock, and the still frames (index.html?t=MS&still).
'use strict';

// The soundtrack on an audio context: cued at a demo time, started from
// there to the sample. Its clock is the context's, as heard.
class Soundtrack {
  constructor(context, buffer) {
    this.context = context;
    this.buffer = buffer;
    this.source = null;
    this.offset = 0;     // seconds into the soundtrack the next start plays from
    this.startedAt = 0;  // the context time of the last start
  }
  cue(ms) {
    this.stop();
    this.offset = ms / 1000;
  }
  start() {
    this.stop();
    const source = this.context.createBufferSource();
    source.buffer = this.buffer;
    source.connect(this.context.destination);
    const when = this.context.currentTime;
    source.start(when, this.offset);
    this.source = source;
    this.startedAt = when;
  }
  stop() {
    if (this.source) this.source.stop();
    this.source = null;
  }
  // The context time being heard now: what the output plays, latency
  // included, read between the context's steps by the page's own clock.
  heardSeconds() {
    const c = this.context;
    if (c.getOutputTimestamp) {
      const stamp = c.getOutputTimestamp();
      if (stamp.performanceTime > 0) return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    }
    return c.currentTime - (c.outputLatency || c.baseLatency || 0);
  }
}

// The soundtrack's encoded bytes, and its samples at a context's rate.
async function fetchSoundtrack() {
  const response = await fetch('soundtrack.opus');
  if (!response.ok) throw new Error('the soundtrack did not load (' + response.status + ')');
  return response.arrayBuffer();
}
function decodeSoundtrack(context, bytes) {
  return context.decodeAudioData(bytes.slice(0));
}

// The soundtrack the program plays, once the start button was pressed.
let soundtrack = null;

(function () {
  const params = new URLSearchParams(location.search);
  const still = params.has('still');
  // ?t=MS is --start MS: the option table reads it, and refuses a bad one in one line.
  const start = params.has('t') ? ['--start', params.get('t')] : [];
  const canvas = document.getElementById('canvas');
  const button = document.getElementById('start');
  const note = document.getElementById('note');
  let lastHeard = 0;

  function noWebGl2() {
    document.body.classList.remove('still');
    document.getElementById('front').replaceChildren(
      'This demo needs WebGL 2, which this browser does not offer.');
  }

  const page = {
    canvasWidth: () => canvas.width,
    canvasHeight: () => canvas.height,
    cueMusic: (ms) => soundtrack.cue(ms),
    startMusic: () => soundtrack.start(),
    stopMusic: () => soundtrack.stop(),
    // Never backwards, whatever the output's reports do between two frames.
    clockMs: () => (lastHeard = Math.max(lastHeard, soundtrack.heardSeconds() * 1000)),
    musicStartMs: () => soundtrack.startedAt * 1000,
    stillReady: (ms) => { document.title = 'ready ' + ms; },
    timesReady: () => { document.title = 'timed'; },
    // The address's settings were refused: the line says why, on the front.
    settingsRefused: (line) => {
      canvas.style.display = 'none';
      document.getElementById('front').style.display = '';
      note.textContent = line;
    },
    runEnded: () => {
      if (document.fullscreenElement) document.exitFullscreen();
      canvas.style.display = 'none';
      document.getElementById('front').style.display = '';
      note.textContent = '';
      button.textContent = 'Watch again';
      button.disabled = false;
      button.onclick = () => location.reload();
    },
    noWebGl2,
  };

  function runProgram(args) {
    window.Module = {
      arguments: args,
      canvas,
      page,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    const script = document.createElement('script');
    script.src = 'nimbus-vale.js';
    document.body.appendChild(script);
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    noWebGl2();
    return;
  }
  // A still, or the frame times of every window (bench/web_frames.sh): at
  // 640 x 480, the canvas alone.
  const timedFrames = parseInt(params.get('time-windows') || '0', 10) || 0;
  if (still || timedFrames > 0) {
    document.body.classList.add('still');
    canvas.width = 640;
    canvas.height = 480;
    runProgram(timedFrames > 0 ? ['--time-windows', String(timedFrames)] : ['--still', ...start]);
    return;
  }

  // The soundtrack loads while the button waits; the click (which a browser
  // asks for before it plays sound) starts the audio and goes full screen.
  const bytes = fetchSoundtrack();
  bytes.then(() => { button.textContent = 'Start'; button.disabled = false; },
    (e) => { note.textContent = e.message; });

  button.onclick = async () => {
    button.disabled = true;
    const context = new AudioContext({ sampleRate: 48000 });
    const fullScreen = document.documentElement.requestFullscreen
      ? document.documentElement.requestFullscreen().catch(() => {}) : Promise.resolve();
    button.textContent = 'Getting the music ready';
    const buffer = await decodeSoundtrack(context, await bytes);
    await fullScreen;
    // Give the window a moment to take the screen's size.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    soundtrack = new Soundtrack(context, buffer);
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(window.innerWidth * ratio);
    canvas.height = Math.round(window.innerHeight * ratio);
    canvas.style.display = 'block';
    document.getElementById('front').style.display = 'none';
    canvas.focus();
    runProgram(start);
  };
})();
