// The web platform's calls into the page (web_platform.h): each passes to the
// page object that page.js gives the program as Module.page.
mergeInto(LibraryManager.library, {
  nvPageFitCanvas: function () { Module.page.fitCanvas(); },
  nvPageCanvasWidth: function () { return Module.page.canvasWidth(); },
  nvPageCanvasHeight: function () { return Module.page.canvasHeight(); },
  nvPageCueMusic: function (ms) { Module.page.cueMusic(ms); },
  nvPageStartMusic: function () { Module.page.startMusic(); },
  nvPageStopMusic: function () { Module.page.stopMusic(); },
  nvPageClockMs: function () { return Module.page.clockMs(); },
  nvPageMusicStartMs: function () { return Module.page.musicStartMs(); },
  nvPageStillReady: function (ms) { Module.page.stillReady(ms); },
  nvPageTimesReady: function () { Module.page.timesReady(); },
  nvPageRunEnded: function () { Module.page.runEnded(); },
  nvPageShown: function (ms, paused) { Module.page.shown(ms, paused !== 0); },
  nvPageChapter: function (startMs, endMs, title) { Module.page.chapter(startMs, endMs, UTF8ToString(title)); },
  nvPageSay: function (text) { Module.page.say(UTF8ToString(text)); },
  nvPageNoWebGl2: function () { Module.page.noWebGl2(); },
  // The objects of a lost context went with it: forgotten, the teardown's
  // deletes of them do not trouble the context that came back.
  nvPageForgetGlObjects__deps: ['$GL'],
  nvPageForgetGlObjects: function () {
    for (const table of ['buffers', 'programs', 'framebuffers', 'renderbuffers', 'textures', 'shaders', 'vaos',
      'queries', 'samplers', 'transformFeedbacks', 'syncs']) {
      if (GL[table]) GL[table].fill(null);
    }
  },
});
