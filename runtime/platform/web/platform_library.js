// The web platform's calls into the page (web_platform.h): each passes to the
// page object that index.html gives the program as Module.page.
mergeInto(LibraryManager.library, {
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
  nvPageNoWebGl2: function () { Module.page.noWebGl2(); },
});
