// The page around the program: loading it and the soundtrack while the front
// waits for Start, the soundtrack and its clock, the player's controls over
// the picture, the canvas following the window, the end screen, the address's
// start time and speed (?t=MS, ?speed=X), and the still frames
// (index.html?t=MS&still) and frame timings (?time-windows=N) of the
// tests and benchmarks.
'use strict';

// The soundtrack on an audio context: cued at a demo time, started from
// there to the sample, at the rate of the address's speed (faster or slower,
// its pitch with it). Its clock is the context's, as heard.
class Soundtrack {
  constructor(context, buffer) {
    this.context = context;
    this.buffer = buffer;
    this.source = null;
    this.offset = 0;     // seconds into the soundtrack the next start plays from
    this.startedAt = 0;  // the context time of the last start
    this.rate = 1;       // seconds of the soundtrack per second heard (?speed=)
    this.gain = context.createGain();
    this.gain.connect(context.destination);
  }
  cue(ms) {
    this.stop();
    this.offset = ms / 1000;
  }
  start() {
    this.stop();
    const source = this.context.createBufferSource();
    source.buffer = this.buffer;
    source.playbackRate.value = this.rate;
    source.connect(this.gain);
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

// A file's bytes, with progress(received, total) as they come; total is null
// where the length is not known (a compressed transfer names only its own).
async function fetchWithProgress(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url} did not load (${response.status} ${response.statusText})`);
  const length = Number(response.headers.get('Content-Length'));
  const total = length > 0 && !response.headers.get('Content-Encoding') ? length : null;
  if (!response.body || !progress) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const parts = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    received += value.length;
    progress(received, total);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const part of parts) { bytes.set(part, at); at += part.length; }
  return bytes;
}

// The soundtrack's encoded bytes, and its samples at a context's rate.
async function fetchSoundtrack(progress) {
  return (await fetchWithProgress('soundtrack.opus', progress)).buffer;
}
function decodeSoundtrack(context, bytes) {
  return context.decodeAudioData(bytes.slice(0));
}

// The program, compiled as it arrives.
async function compileProgram(progress) {
  const response = await fetch('nimbus-vale.wasm');
  if (!response.ok) throw new Error(`nimbus-vale.wasm did not load (${response.status} ${response.statusText})`);
  const length = Number(response.headers.get('Content-Length'));
  const total = length > 0 && !response.headers.get('Content-Encoding') ? length : null;
  let received = 0;
  const counted = response.body.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      received += chunk.length;
      progress(received, total);
      controller.enqueue(chunk);
    },
  }));
  try {
    return await WebAssembly.compileStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
  } catch (e) {
    throw new Error(`nimbus-vale.wasm is damaged or cut short (${e.message})`);
  }
}

// The buttons' pictures, drawn here so that no font needs the symbols.
const kIcons = {
  play: 'M8 5v14l11-7z',
  pause: 'M6 5h4v14H6zM14 5h4v14h-4z',
  sound: 'M4 9v6h4l5 4V5L8 9zM16 8.5a4.5 4.5 0 0 1 0 7M18 6a8 8 0 0 1 0 12',
  muted: 'M4 9v6h4l5 4V5L8 9zM16 9l5 6M21 9l-5 6',
  fullscreen: 'M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5',
  leave: 'M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5',
};
function setIcon(button, name) {
  button.innerHTML = `<svg viewBox="0 0 24 24" width="20" height="20" aria-hidden="true"><path d="${kIcons[name]}"/></svg>`;
}

// "1:05" for 65000 ms.
function clockText(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// The address's t as milliseconds: MS as it stands; 1m30s, 90s and 2m
// converted. Anything else is handed on as it is, for the program to refuse.
function addressTime(text) {
  const m = /^(?:(\d+)m)?(?:(\d+(?:\.\d+)?)s)?$/.exec(text);
  if (text !== '' && !/^\d+$/.test(text) && m && (m[1] || m[2])) {
    return String(Math.round(Number(m[1] || 0) * 60000 + Number(m[2] || 0) * 1000));
  }
  return text;
}

// The soundtrack the program plays, once Start was pressed.
let soundtrack = null;

(function () {
  const params = new URLSearchParams(location.search);
  const still = params.has('still');
  const timedFrames = parseInt(params.get('time-windows') || '0', 10) || 0;
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const startButton = $('start');
  const slider = $('slider');
  let lastHeard = 0;

  // Lines for the viewer at the top of the page, one for each topic (the
  // address, the sound, a failure); an empty text takes a topic's line away.
  const lines = new Map();
  function say(text, topic = 'program') {
    if (text) lines.set(topic, text); else lines.delete(topic);
    const box = $('say');
    box.replaceChildren(...[...lines.values()].map((t) => Object.assign(document.createElement('div'), { textContent: t })));
    box.classList.toggle('shown', lines.size > 0);
  }
  function fail(text) {
    document.title = 'Nimbus Vale: ' + text;
    say(text, 'failure');
    $('progress-text').textContent = '';
    startButton.disabled = true;
  }
  function noWebGl2() {
    document.body.className = '';
    $('front').replaceChildren('This demo needs WebGL 2, which this browser does not offer.');
  }

  // The chapters, from the program (the timeline's windows, as a video's).
  const chapters = [];
  let lengthMs = 300000;

  // What the program last showed, each frame.
  const shown = { ms: -1, paused: false };
  let ended = false;

  // The drawing buffer's size the window asks for, in device pixels.
  let wantWidth = 640;
  let wantHeight = 480;
  let gl = null;
  let mostDims = null;
  function fitCanvas() {
    let w = wantWidth;
    let h = wantHeight;
    gl = gl || canvas.getContext('webgl2');
    // Asked once (a lost context answers nothing, so until it is back).
    if (!mostDims && gl) mostDims = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
    const most = mostDims;
    if (most) {
      // Within what the GL can draw to, keeping the window's shape.
      const k = Math.min(1, most[0] / w, most[1] / h);
      w = Math.max(1, Math.floor(w * k));
      h = Math.max(1, Math.floor(h * k));
    }
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      // The browser may grant a smaller buffer still: draw to what it gave.
      if (most && (gl.drawingBufferWidth < w || gl.drawingBufferHeight < h)) {
        const k = Math.min(gl.drawingBufferWidth / w, gl.drawingBufferHeight / h);
        canvas.width = Math.max(1, Math.floor(w * k));
        canvas.height = Math.max(1, Math.floor(h * k));
      }
    }
  }
  function watchCanvasSize() {
    const ratio = () => window.devicePixelRatio || 1;
    const take = (w, h) => { wantWidth = Math.max(1, Math.round(w)); wantHeight = Math.max(1, Math.round(h)); };
    take(window.innerWidth * ratio(), window.innerHeight * ratio());
    if (!window.ResizeObserver) {
      window.addEventListener('resize', () => take(window.innerWidth * ratio(), window.innerHeight * ratio()));
      return;
    }
    const observer = new ResizeObserver((entries) => {
      const e = entries[entries.length - 1];
      const w = e.contentRect.width * ratio();
      const h = e.contentRect.height * ratio();
      // The device-pixel box is exact where it is measured; a browser that
      // emulates another screen's scale gives it unscaled, far from the CSS
      // size times the scale, and that product is the better guess then.
      const box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      if (box && Math.abs(box.inlineSize - w) <= 2 && Math.abs(box.blockSize - h) <= 2) {
        take(box.inlineSize, box.blockSize);
      } else {
        take(w, h);
      }
    });
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch {
      observer.observe(canvas);
    }
  }

  const page = {
    fitCanvas,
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
    runEnded: () => fail('The demo could not start in this browser.'),
    shown: (ms, paused) => frameShown(ms, paused),
    chapter: (startMs, endMs, title) => chapters.push({ startMs, endMs, title }),
    say,
    noWebGl2,
  };

  // ---- Loading: the program and the soundtrack, while the front waits.

  const loads = { program: [0, null], soundtrack: [0, null] };
  function showProgress() {
    const parts = Object.values(loads);
    const received = parts.reduce((a, p) => a + p[0], 0);
    const known = parts.every((p) => p[1]);
    const bar = $('progress');
    if (known) {
      bar.value = received / parts.reduce((a, p) => a + p[1], 0);
    } else {
      bar.removeAttribute('value');
    }
    $('progress-text').textContent = `Loading ${(received / 1e6).toFixed(1)} MB`;
  }
  const progressOf = (name) => (received, total) => { loads[name] = [received, total]; showProgress(); };

  // The runtime, instantiated from the compiled program, its main not yet run.
  function loadRuntime(compiled) {
    return new Promise((resolve, reject) => {
      window.Module = {
        noInitialRun: true,
        canvas,
        page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        instantiateWasm: (imports, receive) => {
          compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch(reject);
          return {};
        },
        onRuntimeInitialized: resolve,
        onAbort: (what) => fail(`The demo stopped: ${what}`),
      };
      const script = document.createElement('script');
      script.src = 'nimbus-vale.js';
      script.onerror = () => reject(new Error('nimbus-vale.js did not load'));
      document.body.appendChild(script);
    });
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    noWebGl2();
    return;
  }

  const compiled = compileProgram(progressOf('program'));
  const runtime = loadRuntime(compiled);
  runtime.catch((e) => fail(e.message));

  // A still, or the frame times of every window (bench/web_frames.sh): at
  // 640 x 480, the canvas alone.
  if (still || timedFrames > 0) {
    document.body.classList.add('still');
    canvas.width = 640;
    canvas.height = 480;
    runtime.then(() => {
      const t = addressTime(params.get('t') || '0');
      if (timedFrames > 0) {
        Module.ccall('nvTimeWindows', 'number', ['string'], [String(timedFrames)]);
      } else {
        Module.callMain(['--still', t, ...(params.has('speed') ? ['--speed', params.get('speed')] : [])]);
      }
    });
    return;
  }

  // The start time the address names (?t=MS, 1m30s or 90s), checked by the program as --start is.
  let startMs = 0;
  // The speed it names (?speed=0.5), checked by the program as --speed is: the text handed on, and the rate.
  let speedText = '';
  let speed = 1;
  const soundtrackBytes = fetchSoundtrack(progressOf('soundtrack'));
  const decoded = soundtrackBytes.then((bytes) => decodeSoundtrack(new OfflineAudioContext(2, 1, 48000), bytes));
  const ready = Promise.all([runtime, decoded]).then(([, buffer]) => {
    Module._nvDescribe();
    lengthMs = chapters.length > 0 ? chapters[chapters.length - 1].endMs : lengthMs;
    $('length').textContent = `${clockText(lengthMs)}.`;
    buildChapters();
    if (params.has('t')) {
      const raw = params.get('t');
      const ms = Module.ccall('nvCheckStart', 'number', ['string'], [addressTime(raw)]);
      if (ms >= 0) {
        startMs = ms;
      } else {
        say(`t=${raw} in the address is no start time (${lines.get('program')}; t also takes 1m30s or 90s): ` +
          'the demo plays from the beginning.', 'address');
        say('');
      }
    }
    if (params.has('speed')) {
      const raw = params.get('speed');
      const thousandths = Module.ccall('nvCheckSpeed', 'number', ['string'], [raw]);
      if (thousandths >= 0) {
        speedText = raw;
        speed = thousandths / 1000;
      } else {
        say(`speed=${raw} in the address is no speed (${lines.get('program')}): the demo plays at its own speed.`,
          'speed');
        say('');
      }
    }
    // A soundtrack cut short plays as far as it goes; the picture goes on.
    if (buffer.duration * 1000 < lengthMs - 1000) {
      say(`The soundtrack is cut short: it holds ${buffer.duration.toFixed(1)} s of the demo's ` +
        `${clockText(lengthMs)}, so the rest plays in silence.`, 'soundtrack');
    }
    $('progress-text').textContent = 'Ready';
    $('progress').value = 1;
    return buffer;
  });
  ready.catch((e) => fail(e.message));

  // Start: the click (which a browser asks for before it plays sound) opens
  // the audio context at once; the run begins as soon as everything is there.
  // Nothing else starts it, so a viewer who asks for reduced motion sees
  // nothing move before they ask.
  let starting = false;
  startButton.onclick = async () => {
    if (starting) return;
    starting = true;
    startButton.textContent = 'Starting';
    const context = new AudioContext({ sampleRate: 48000 });
    context.resume().catch(() => {});
    const buffer = await ready;
    soundtrack = new Soundtrack(context, buffer);
    soundtrack.rate = speed;
    applyVolume();
    watchCanvasSize();
    fitCanvas();
    document.body.classList.add('playing');
    canvas.focus();
    if (context.state !== 'running') waitForGesture(context);
    setUpMediaSession();
    Module.callMain([...(startMs > 0 ? ['--start', String(startMs)] : []), ...(speed !== 1 ? ['--speed', speedText] : [])]);
  };

  // A context that could not start without the viewer's gesture starts on the next one.
  function waitForGesture(context) {
    say('The music waits for a click or a key (the browser asks for one before it plays sound).', 'sound');
    const resume = () => { context.resume().catch(() => {}); };
    for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, resume, { capture: true });
    context.onstatechange = () => {
      if (context.state !== 'running') return;
      say('', 'sound');
      for (const type of ['pointerdown', 'keydown']) window.removeEventListener(type, resume, { capture: true });
    };
  }

  // ---- The player.

  const seekTo = (ms) => Module._nvSeek(Math.max(0, Math.min(lengthMs, Math.round(ms))));
  const control = (name) => Module.ccall('nvControl', null, ['string'], [name]);
  function togglePause() {
    if (ended) {
      watchAgain();
    } else {
      control('pause');
    }
  }
  function watchAgain() {
    seekTo(0);
    if (shown.paused) control('pause');
  }

  function buildChapters() {
    const list = $('chapters');
    const endList = $('end-chapters');
    const marks = $('marks');
    slider.max = String(lengthMs);
    for (const c of chapters) {
      for (const into of [list, endList]) {
        const item = document.createElement('li');
        const b = document.createElement('button');
        b.type = 'button';
        b.innerHTML = '<span class="at"></span>';
        b.firstChild.textContent = clockText(c.startMs);
        b.append(c.title);
        b.onclick = () => {
          seekTo(c.startMs);
          if (into === endList && shown.paused) control('pause');
          closeChapters();
        };
        item.append(b);
        into.append(item);
      }
      const mark = document.createElement('span');
      mark.style.left = `${(100 * c.startMs) / lengthMs}%`;
      mark.title = c.title;
      marks.append(mark);
    }
  }
  const chapterAt = (ms) => {
    let at = 0;
    chapters.forEach((c, i) => { if (c.startMs <= ms) at = i; });
    return at;
  };
  function closeChapters() {
    $('chapters').hidden = true;
    $('chapters-button').setAttribute('aria-expanded', 'false');
  }
  $('chapters-button').onclick = () => {
    const list = $('chapters');
    list.hidden = !list.hidden;
    $('chapters-button').setAttribute('aria-expanded', String(!list.hidden));
    if (!list.hidden) list.querySelector('[aria-current="true"]')?.focus();
  };

  // The slider follows the picture, except while the viewer holds it.
  let dragging = false;
  let pendingSeek = -1;
  slider.addEventListener('pointerdown', () => { dragging = true; });
  window.addEventListener('pointerup', () => { dragging = false; });
  slider.addEventListener('input', () => {
    pendingSeek = Number(slider.value);
    $('time').textContent = `${clockText(pendingSeek)} / ${clockText(lengthMs)}`;
  });
  slider.addEventListener('change', () => { dragging = false; });

  let chapterShown = -1;
  let lastAddressMs = -1;
  let lastPaused = null;
  let timeShown = '';
  function frameShown(ms, paused) {
    // A drag asks for at most one jump a frame: each replays the history.
    if (pendingSeek >= 0) {
      seekTo(pendingSeek);
      pendingSeek = -1;
    }
    const changed = ms !== shown.ms || paused !== shown.paused;
    shown.ms = ms;
    shown.paused = paused;
    if (!changed) return;
    // The slider moves a pixel in a few frames at most, and the time text
    // once a second: only what changed is written, so the page's own
    // layout costs the picture next to nothing.
    const pauseChanged = paused !== lastPaused;
    lastPaused = paused;
    if (!dragging && (pauseChanged || paused || Math.abs(ms - Number(slider.value)) >= 50)) {
      slider.value = String(ms);
    }
    const text = clockText(ms);
    if (!dragging && text !== timeShown) {
      timeShown = text;
      $('time').textContent = `${text} / ${clockText(lengthMs)}`;
      slider.setAttribute('aria-valuetext', `${text} of ${clockText(lengthMs)}`);
    }
    // Playing on in the same window, that is all.
    if (!pauseChanged && !paused && !ended && ms < lengthMs && chapterAt(ms) === chapterShown) {
      updateWakeLock(true);
      updateMediaPosition();
      return;
    }
    document.body.classList.toggle('paused', paused);
    const play = $('play');
    setIcon(play, paused || ms >= lengthMs ? 'play' : 'pause');
    play.setAttribute('aria-label', paused || ms >= lengthMs ? 'Play' : 'Pause');
    const c = chapterAt(ms);
    if (c !== chapterShown && chapters.length > 0) {
      chapterShown = c;
      $('chapter-now').textContent = chapters[c].title;
      $('chapters').querySelectorAll('button').forEach((b, i) => b.setAttribute('aria-current', String(i === c)));
      updateMediaMetadata();
    }
    const isEnd = ms >= lengthMs;
    if (isEnd !== ended) {
      ended = isEnd;
      $('end').hidden = !ended;
      if (ended) $('again').focus();
      else if (document.activeElement === $('again') || !document.activeElement || document.activeElement === document.body) canvas.focus();
    }
    // The address holds the time paused at, so a copied address opens there.
    if (paused && ms !== lastAddressMs) {
      lastAddressMs = ms;
      const q = new URLSearchParams(location.search);
      q.set('t', String(ms));
      history.replaceState(null, '', `${location.pathname}?${q}`);
    }
    updateWakeLock(!paused && !ended);
    updateMediaPosition();
  }
  $('again').onclick = watchAgain;
  $('play').onclick = togglePause;

  // Volume and mute, on the soundtrack's gain.
  let muted = false;
  function applyVolume() {
    if (soundtrack) soundtrack.gain.gain.value = muted ? 0 : Number($('volume').value);
    setIcon($('mute'), muted || Number($('volume').value) === 0 ? 'muted' : 'sound');
    $('mute').setAttribute('aria-label', muted ? 'Unmute' : 'Mute');
  }
  $('volume').addEventListener('input', () => { muted = false; applyVolume(); });
  const toggleMute = () => { muted = !muted; applyVolume(); };
  $('mute').onclick = toggleMute;

  // Full screen: the whole page, so the controls come along. Escape leaves it, as in every browser.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  $('fullscreen').onclick = toggleFullscreen;
  setIcon($('fullscreen'), 'fullscreen');
  setIcon($('play'), 'pause');
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').setAttribute('aria-label', document.fullscreenElement ? 'Leave full screen' : 'Full screen');
    setIcon($('fullscreen'), document.fullscreenElement ? 'leave' : 'fullscreen');
  });

  // The controls show on pointer movement, a tap or focus, and hide after
  // a few seconds of play.
  let hideTimer = 0;
  function showControls() {
    document.body.classList.add('chrome');
    document.body.classList.remove('hide-pointer');
    clearTimeout(hideTimer);
    hideTimer = setTimeout(() => {
      if ($('controls').contains(document.activeElement) && document.activeElement.matches(':focus-visible')) return;
      if (!$('chapters').hidden) return;
      document.body.classList.remove('chrome');
      document.body.classList.add('hide-pointer');
    }, 3000);
  }
  window.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') showControls(); });
  $('controls').addEventListener('focusin', showControls);
  // On the picture: a click pauses and plays, as on a video; a tap shows the
  // controls first (a finger has no hover); a double click is full screen.
  let clickTimer = 0;
  $('stage').addEventListener('pointerup', (e) => {
    if (!soundtrack) return;
    closeChapters();
    if (e.pointerType !== 'mouse' && !document.body.classList.contains('chrome')) {
      showControls();
      return;
    }
    showControls();
    clearTimeout(clickTimer);
    clickTimer = setTimeout(togglePause, e.pointerType === 'mouse' ? 250 : 0);
  });
  $('stage').addEventListener('dblclick', () => {
    clearTimeout(clickTimer);
    toggleFullscreen();
  });

  // The keys: the demo's own, which the program's key table names for the
  // page (a viewer's of web video among them: k, j, l), go to the program as
  // they go down and up, so it folds a held key's repeats as it does natively;
  // the page acts on the rest itself.
  const kFrameMs = 1000 / 60;
  const held = new Set();  // the codes handed on as down, to let go of them on a blur
  const sendKey = (code, down, shift) => Module.ccall('nvKey', null, ['string', 'number', 'number'],
    [code, down ? 1 : 0, shift ? 1 : 0]);
  window.addEventListener('keydown', (e) => {
    if (!soundtrack || e.ctrlKey || e.altKey || e.metaKey) return;
    // Hidden controls cannot take the focus: Tab brings them up first.
    if (e.code === 'Tab') {
      showControls();
      return;
    }
    const target = e.target;
    // A focused button takes Space and Enter as its own press; a slider its arrows.
    if (target instanceof HTMLButtonElement && (e.code === 'Space' || e.code === 'Enter')) return;
    if (target instanceof HTMLInputElement && /^Arrow|^Page|^Home$|^End$/.test(e.code)) return;
    const action = Module.ccall('nvKeyControl', 'string', ['string', 'number'], [e.code, e.shiftKey ? 1 : 0]);
    const digit = /^(?:Digit|Numpad)(\d)$/.exec(e.code);
    if (action === 'pause' && ended) {
      if (!e.repeat) watchAgain();
    } else if (action) {
      held.add(e.code);
      sendKey(e.code, true, e.shiftKey);
    } else if (digit) {
      seekTo((lengthMs * Number(digit[1])) / 10);
    } else if (e.code === 'End') {
      seekTo(lengthMs);
    } else if (e.code === 'KeyF' && !e.repeat) {
      toggleFullscreen();
    } else if (e.code === 'KeyM' && !e.repeat) {
      toggleMute();
    } else if ((e.code === 'Comma' || e.code === 'Period') && shown.paused) {
      const frame = Math.round(shown.ms / kFrameMs) + (e.code === 'Period' ? 1 : -1);
      seekTo(frame * kFrameMs);
    } else {
      return;  // the browser's own key (Escape leaves full screen)
    }
    e.preventDefault();
    if (e.code !== 'KeyF') showControls();
  });
  window.addEventListener('keyup', (e) => {
    if (!soundtrack || !held.delete(e.code)) return;
    sendKey(e.code, false, e.shiftKey);
  });
  // Keys held as the page loses the focus come up where it cannot see them.
  window.addEventListener('blur', () => {
    if (!soundtrack) return;
    for (const code of held) sendKey(code, false, false);
    held.clear();
  });

  // ---- The page as the system sees it: Media Session, and the screen kept on during play.

  function setUpMediaSession() {
    if (!('mediaSession' in navigator)) return;
    const set = (action, handler) => { try { navigator.mediaSession.setActionHandler(action, handler); } catch { /* not offered */ } };
    set('play', () => { if (ended) watchAgain(); else if (shown.paused) control('pause'); });
    set('pause', () => { if (!shown.paused && !ended) control('pause'); });
    set('seekto', (d) => seekTo(d.seekTime * 1000));
    set('seekbackward', (d) => seekTo(shown.ms - (d.seekOffset || 10) * 1000));
    set('seekforward', (d) => seekTo(shown.ms + (d.seekOffset || 10) * 1000));
    set('previoustrack', () => control('previous-window'));
    set('nexttrack', () => control('next-window'));
    updateMediaMetadata();
  }
  function updateMediaMetadata() {
    if (!('mediaSession' in navigator) || !window.MediaMetadata || !soundtrack) return;
    navigator.mediaSession.metadata = new MediaMetadata({
      title: 'Nimbus Vale',
      album: chapters.length > 0 ? chapters[chapterAt(Math.max(0, shown.ms))].title : '',
      artwork: [{ src: 'poster.jpg', sizes: '640x480', type: 'image/jpeg' },
        { src: 'icon.png', sizes: '64x64', type: 'image/png' }],
    });
  }
  let positionSaid = 0;
  function updateMediaPosition() {
    if (!('mediaSession' in navigator)) return;
    navigator.mediaSession.playbackState = shown.paused || ended ? 'paused' : 'playing';
    // Once a second is enough: the system moves the position on by itself.
    const now = performance.now();
    if (now - positionSaid < 1000 && !shown.paused) return;
    positionSaid = now;
    try {
      navigator.mediaSession.setPositionState({ duration: lengthMs / 1000, position: Math.min(shown.ms, lengthMs) / 1000,
        playbackRate: speed });
    } catch { /* an old browser */ }
  }

  let wakeLock = null;
  let wantWake = false;
  function updateWakeLock(want) {
    if (want === wantWake && (!want || wakeLock)) return;
    wantWake = want;
    if (!('wakeLock' in navigator)) return;
    if (want && !wakeLock && document.visibilityState === 'visible') {
      wakeLock = { pending: true };
      navigator.wakeLock.request('screen').then((lock) => {
        wakeLock = lock;
        lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
        if (!wantWake) { lock.release(); wakeLock = null; }
      }, () => { wakeLock = null; });
    } else if (!want && wakeLock && wakeLock.release) {
      wakeLock.release();
      wakeLock = null;
    }
  }
  // A page hidden loses its lock; back in view it asks again.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && wantWake && !wakeLock) { wantWake = false; updateWakeLock(true); }
  });
})();
