// The browser host's side in the page, run before the program starts (emcc --pre-js): the
// store's folder on the browser's persistent storage, the device's motion, the back button,
// full screen and sound on the first touch, and the calls the host makes back into the page.
(function () {
  "use strict";
  var saveFolder = "/save";
  var running = false;

  Module.preRun = [].concat(Module.preRun || []);
  Module.postRun = [].concat(Module.postRun || []);

  // What was saved comes back from IndexedDB before the store is opened.
  Module.preRun.push(function () {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency("saved-progress");
    FS.syncfs(true, function (err) {
      if (err) {
        console.warn("host: the saved progress could not be read (" + err + "); starting afresh");
      }
      removeRunDependency("saved-progress");
    });
  });
  Module.postRun.push(function () {
    running = true;
  });

  // After each flush the files go to IndexedDB; one write at a time, one more for the flushes
  // that came while it ran.
  var syncing = false;
  var again = false;
  Module.qbSyncStore = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        console.warn("host: the progress could not be saved in the browser (" + err + ")");
      }
      window.dispatchEvent(new CustomEvent("storesaved", { detail: { ok: !err } }));
      if (again) {
        again = false;
        Module.qbSyncStore();
      }
    });
  };

  // The motion sensor, turned from the device's axes to the screen's, in g and with the
  // gravity's sign (the sensor reports the push against it): lying flat, face up, is z = -1.
  Module.qbHasMotion = false;
  window.addEventListener("devicemotion", function (e) {
    var a = e.accelerationIncludingGravity;
    if (!running || !a || a.x === null || a.y === null || a.z === null) {
      return;
    }
    Module.qbHasMotion = true;
    var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    var x = a.x, y = a.y;
    switch ((angle + 360) % 360) {
      case 90: x = -a.y; y = a.x; break;
      case 180: x = -a.x; y = -a.y; break;
      case 270: x = a.y; y = -a.x; break;
    }
    var g = 9.80665;
    Module._qb_web_motion(-x / g, -y / g, -a.z / g);
  });

  // The browser's back button and the phone's back gesture are the game's back key: the page
  // keeps a few history entries of its own and each one taken is a press. Browsers skip
  // entries made without a touch, so they are topped up on touches and keys.
  // A reload keeps the entry the page was on (and its count).
  var guard = (history.state && history.state.qbGuard) || 0;
  var kGuards = 3;
  function topUpHistory() {
    while (guard < kGuards) {
      guard += 1;
      history.pushState({ qbGuard: guard }, "");
    }
  }
  window.addEventListener("popstate", function (e) {
    guard = (e.state && e.state.qbGuard) || 0;
    if (running && Module._qb_web_back) {
      Module._qb_web_back();
    }
  });

  // The first touch: full screen and sideways where the browser allows, the motion sensor's
  // permission where it must be asked for, and sound (browsers keep audio locked until then).
  var askedFullScreen = false;
  function onGesture(e) {
    topUpHistory();
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended" && ctx.resume) {
      ctx.resume();
    }
    if (e.type !== "touchend" || askedFullScreen) {
      return;
    }
    askedFullScreen = true;
    var page = document.documentElement;
    if (page.requestFullscreen && !document.fullscreenElement) {
      page.requestFullscreen({ navigationUI: "hide" }).then(function () {
        if (screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock("landscape");
        }
      }).catch(function () {});
    }
    if (typeof DeviceMotionEvent !== "undefined" &&
        typeof DeviceMotionEvent.requestPermission === "function") {
      DeviceMotionEvent.requestPermission().catch(function () {});
    }
  }
  ["touchend", "mouseup", "keydown"].forEach(function (type) {
    window.addEventListener(type, onGesture, true);
  });

  // The host's calls into the page.
  Module.qbFirstFrame = function () {
    window.qbFirstFrameAt = performance.now();
    window.dispatchEvent(new CustomEvent("firstframe", { detail: { at: window.qbFirstFrameAt } }));
  };
  Module.qbEnded = function () {
    window.dispatchEvent(new CustomEvent("gameended"));
  };
  Module.qbFailed = function () {
    window.dispatchEvent(new CustomEvent("gamefailed"));
  };

  // For the browser test and for a page that hosts the game.
  window.qbHost = {
    // The centre of the front-most visible node of that name, in design units (y up).
    locate: function (name) {
      var at = Module.ccall("qb_web_locate", "string", ["string"], [name]);
      if (!at) return null;
      var xy = at.split(",");
      return { x: parseFloat(xy[0]), y: parseFloat(xy[1]) };
    },
    // A design point in CSS pixels of the page.
    toPage: function (x, y) {
      var xy = Module.ccall("qb_web_to_page", "string", ["number", "number"], [x, y]).split(",");
      return { x: parseFloat(xy[0]), y: parseFloat(xy[1]) };
    },
    scene: function () { return Module.ccall("qb_web_scene", "string", [], []); },
    fingers: function () { return Module._qb_web_fingers(); },
    // The game's own clock in seconds (it falls behind the wall's when frames come late).
    time: function () { return Module._qb_web_time(); },
    store: function (key) { return Module.ccall("qb_web_store", "string", ["string"], [key]); },
    level: function (n) { return Module._qb_web_level ? Module._qb_web_level(n) === 1 : false; },
    running: function () { return running; }
  };
})();
