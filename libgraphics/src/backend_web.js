// backend_web.js - the page's side of backend_web.cpp, put before the
// program's JavaScript (--pre-js). It shows the window's pixels in the page's
// <canvas> and hands the DOM's keys, mouse and close to the library as raw
// events, each as it comes: keys as SDL 1.2's key symbols and the character
// typed, so that the shared key tables give the same key codes as on a
// desktop. They wait in the library's own queue, under the desktop's rules
// (event_queue.hpp): nothing is queued, merged or let go here.
// main sleeps whenever it waits (-sASYNCIFY), and what it returns after a
// sleep reaches only a promise: so the page starts main itself and ends the
// program with that value, as C's exit does (destructors, then the status).
Module.noInitialRun = true;
Module.postRun = [].concat(Module.postRun || []);
Module.postRun.push(function () {
  var ended = function (e) {
    if (!(e instanceof ExitStatus)) throw e;
  };
  skornWeb.inMain = true;
  ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }).then(function (status) {
    skornWeb.inMain = false;
    _exit(status);
  }, function (e) {
    skornWeb.inMain = false;
    // exit() called in the program while main was waiting: it found the
    // runtime still kept alive for main, and so told no one.
    ended(e);
    if (Module.onExit) Module.onExit(e.status);
  }).catch(ended);
});

var skornWeb = (function () {
  // Raw event kinds: backend.hpp's numbers, which the build writes out as
  // skornKinds (event_kinds.js).
  var KEY = skornKinds.key, MOTION = skornKinds.motion, BUTTON = skornKinds.mouse_button, QUIT = skornKinds.quit;
  var FOCUS_LOST = skornKinds.focus_lost;

  // SDL 1.2's key symbols (keysyms.hpp) by the DOM's physical key.
  var byCode = {
    Backspace: 8, Tab: 9, Enter: 13, Pause: 19, Escape: 27, Space: 32, Delete: 127,
    Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47, Semicolon: 59, Equal: 61,
    BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96, IntlBackslash: 60,
    NumpadDecimal: 266, NumpadDivide: 267, NumpadMultiply: 268, NumpadSubtract: 269,
    NumpadAdd: 270, NumpadEnter: 271, NumpadEqual: 272,
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276, Insert: 277, Home: 278,
    End: 279, PageUp: 280, PageDown: 281,
    NumLock: 300, CapsLock: 301, ScrollLock: 302, ShiftRight: 303, ShiftLeft: 304,
    ControlRight: 305, ControlLeft: 306, AltRight: 307, AltLeft: 308,
    MetaLeft: 311, MetaRight: 312, OSLeft: 311, OSRight: 312,
    PrintScreen: 316, ContextMenu: 319
  };
  var i;
  for (i = 0; i < 26; ++i) byCode['Key' + String.fromCharCode(65 + i)] = 97 + i;
  for (i = 0; i < 10; ++i) {
    byCode['Digit' + i] = 48 + i;
    byCode['Numpad' + i] = 256 + i;
  }
  for (i = 1; i <= 15; ++i) byCode['F' + i] = 281 + i;

  // For events that name no physical key (event.code empty): by event.key.
  // A named key's event.key is its code's name (Enter, ArrowLeft, F1...),
  // except for the keys with two sides, told apart by event.location
  // (1 left, 2 right).
  var sides = { Shift: [304, 303], Control: [306, 305], Alt: [308, 307], Meta: [311, 312] };

  // Characters that named keys type.
  var typed = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127 };

  // Which key, for the keys their symbol does not tell apart (no event.code
  // the table knows, such as every letter of another alphabet, symbol 160):
  // a number for each such key the DOM names, by its code or else by the
  // character it stands for, the same for its press and its release.
  var keyIds = {}, keyIdCount = 0;
  function keyId(e) {
    if (e.code && byCode[e.code] !== undefined) return 0;
    var name = e.code || (e.key ? 'key:' + e.key.toLowerCase() : '');
    if (!name) return 0;
    if (keyIds[name] === undefined) keyIds[name] = ++keyIdCount;
    return keyIds[name];
  }

  function symbol(e) {
    if (e.code && byCode[e.code] !== undefined) return byCode[e.code];
    if (sides[e.key]) return sides[e.key][e.location === 2 ? 1 : 0];
    if (byCode[e.key] !== undefined) return byCode[e.key];
    if (e.key && e.key.length === 1) {
      var c = e.key.toLowerCase().charCodeAt(0);
      return c < 128 ? c : 160;  // a key of another alphabet: SDL's "world" keys
    }
    return 0;
  }

  // The UTF-16 character a key press types, 0 for none. With Control, a
  // letter or one of @[\]^_ types its control character, as on X11.
  function character(e) {
    var k = e.key;
    if (typed[k] !== undefined) return typed[k];
    if (!k || k.length !== 1) return 0;  // a named key, or beyond UTF-16's first plane
    var c = k.charCodeAt(0);
    if (e.ctrlKey && !e.altKey) {
      var u = k.toUpperCase().charCodeAt(0);
      return u >= 64 && u <= 95 ? u & 31 : 0;
    }
    return c;
  }

  var page = {
    canvas: null,
    context: null,
    image: null,     // the window's pixels as the canvas takes them
    words: null,
    framePending: false,
    waiter: null,       // wakes the program's wait
    inMain: false,      // main is running, so the program may sleep
    buttonsHeld: 0,
    listeners: [],      // all removed at shutdown, so nothing comes after it

    // Every raw event as it comes, and the page losing the keyboard: the
    // library keeps what is held from them and queues what it reports. Its
    // wait wakes when one joins the queue.
    hand: function (ev) {
      var waits = _skorn_web_arrived(ev.kind, ev.sym || 0, ev.unicode || 0, ev.scancode || 0, ev.x || 0, ev.y || 0,
                                     ev.button || 0, ev.pressed ? 1 : 0);
      if (waits && this.waiter) this.waiter();
    },

    // What waits for the program, the timer's ticks aside, oldest first (for
    // tests and a look from the console): each as { kind }.
    get queue() {
      var p = _skorn_web_queued() >> 2, n = HEAP32[p], out = [];
      for (var k = 1; k <= n; ++k) out.push({ kind: HEAP32[p + k] });
      return out;
    },

    // The program's wait: over when an event comes or after ms (if ms >= 0).
    wait: function (ms) {
      var self = this;
      return new Promise(function (resolve) {
        var timer = null;
        var done = function () {
          if (self.waiter === done) self.waiter = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (ms >= 0) timer = setTimeout(done, ms);
        self.waiter = done;
      });
    },

    // The pointer in window pixels, kept inside the window as SDL 1.2 does.
    at: function (e) {
      var r = this.canvas.getBoundingClientRect(), c = this.canvas;
      var x = Math.floor((e.clientX - r.left) * c.width / (r.width || 1));
      var y = Math.floor((e.clientY - r.top) * c.height / (r.height || 1));
      return [Math.max(0, Math.min(c.width - 1, x)), Math.max(0, Math.min(c.height - 1, y))];
    },

    listen: function (target, type, fn, options) {
      target.addEventListener(type, fn, options);
      this.listeners.push([target, type, fn, options]);
    },

    // The page's title is the window's: the program's name (the page's, as
    // the build named it: Module.skornName) until the program sets one.
    title: function (t) {
      document.title = t === null ? this.name : t;
    },

    start: function (module) {
      var self = this;
      this.name = module.skornName || document.title;
      this.title(null);
      this.canvas = module.canvas || document.getElementById('canvas');
      this.context = this.canvas.getContext('2d');
      var key = function (e) {
        // SDL 1.2 reports a held key once, not its repeats.
        if (e.type === 'keydown') self.gestured = true;
        if (!e.repeat) {
          var down = e.type === 'keydown';
          self.hand({ kind: KEY, sym: symbol(e), unicode: down ? character(e) : 0, scancode: keyId(e), pressed: down });
        }
        // The program has the keys; the browser keeps its shortcuts.
        if (!e.ctrlKey && !e.metaKey) e.preventDefault();
      };
      this.listen(window, 'keydown', key);
      this.listen(window, 'keyup', key);
      var button = function (e, pressed) {
        var b = [1, 2, 3][e.button];
        if (!b) return;
        var p = self.at(e);
        self.hand({ kind: BUTTON, button: b, pressed: pressed, x: p[0], y: p[1] });
      };
      this.listen(this.canvas, 'mousedown', function (e) {
        self.gestured = true;
        self.buttonsHeld |= 1 << e.button;
        button(e, true);
        self.canvas.focus();
        e.preventDefault();
      });
      // A button pressed in the window is followed outside it too, as with X11's grab.
      this.listen(window, 'mouseup', function (e) {
        if (!(self.buttonsHeld & (1 << e.button))) return;
        self.buttonsHeld &= ~(1 << e.button);
        button(e, false);
      });
      this.listen(window, 'mousemove', function (e) {
        if (e.target !== self.canvas && !self.buttonsHeld) return;
        var p = self.at(e);
        self.hand({ kind: MOTION, x: p[0], y: p[1] });
      });
      // A wheel notch is a press and a release of button 4 (up) or 5 (down).
      this.listen(this.canvas, 'wheel', function (e) {
        e.preventDefault();
        if (!e.deltaY) return;
        var p = self.at(e), b = e.deltaY < 0 ? 4 : 5;
        self.hand({ kind: BUTTON, button: b, pressed: true, x: p[0], y: p[1] });
        self.hand({ kind: BUTTON, button: b, pressed: false, x: p[0], y: p[1] });
      }, { passive: false });
      this.listen(this.canvas, 'contextmenu', function (e) { e.preventDefault(); });
      // Keys and buttons released elsewhere are never heard of: all let go.
      this.listen(window, 'blur', function () { self.hand({ kind: FOCUS_LOST }); });
      var close = function () { self.hand({ kind: QUIT }); };
      this.listen(window, 'pagehide', close);
      this.listen(window, 'beforeunload', close);
    },

    shutdown: function () {
      this.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      this.listeners = [];
    },

    // 1 when the page's <canvas> took the size, 0 when it could not.
    open: function (w, h) {
      var image;
      try {
        image = this.context.createImageData(w, h);
      } catch (e) {
        return 0;
      }
      this.canvas.width = w;
      this.canvas.height = h;
      // A small window is shown at a whole multiple of its size.
      var zoom = Math.max(1, Math.floor(320 / Math.max(w, h)));
      this.canvas.style.width = w * zoom + 'px';
      this.canvas.style.height = h * zoom + 'px';
      this.image = image;
      this.words = new Uint32Array(this.image.data.buffer);
      this.words.fill(0xFF000000);  // black, opaque
      this.context.putImageData(this.image, 0, 0);
      return 1;
    },

    // 0x00RRGGBB words become the canvas's red, green, blue, alpha bytes
    // (0xAABBGGRR as little-endian words); the canvas takes them at the
    // page's next frame, so it paints at most once a frame.
    present: function (ptr, w, h) {
      if (!this.image || this.image.width !== w || this.image.height !== h) return;
      var src = HEAPU32, words = this.words, base = ptr >> 2, n = w * h;
      for (var k = 0; k < n; ++k) {
        var p = src[base + k];
        words[k] = 0xFF000000 | (p & 0xFF00) | ((p >>> 16) & 0xFF) | ((p & 0xFF) << 16);
      }
      if (this.framePending) return;
      this.framePending = true;
      var self = this;
      requestAnimationFrame(function () {
        self.framePending = false;
        self.context.putImageData(self.image, 0, 0);
      });
    },

    // A file is gathered here whole, then offered as a download; each step
    // answers 1 when it worked, so that a save the page cannot offer fails.
    file: null,
    filled: 0,

    fileBegin: function (size) {
      try {
        this.file = new Uint8Array(size);
      } catch (e) {
        this.file = null;
        return 0;
      }
      this.filled = 0;
      return 1;
    },

    fileWrite: function (ptr, n) {
      if (!this.file || this.filled + n > this.file.length) return 0;
      this.file.set(HEAPU8.subarray(ptr, ptr + n), this.filled);
      this.filled += n;
      return 1;
    },

    fileOffer: function (name) {
      var bytes = this.file;
      this.file = null;
      if (!bytes || this.filled !== bytes.length) return 0;
      try {
        var type = /\.png$/i.test(name) ? 'image/png' : 'image/bmp';
        var url = URL.createObjectURL(new Blob([bytes], { type: type }));
        var a = document.createElement('a');
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      } catch (e) {
        return 0;
      }
      return 1;
    },

    fileDrop: function () { this.file = null; },

    // Sound: a Web Audio context made at the first play once the page has
    // had a key or a click (until then a browser keeps a page silent, so
    // those plays say false), fed from the library's mixer a buffer at a time
    // on the page's thread. What it has played, for tests and a look from
    // the console: audio.frames and audio.peak (the largest sample, of 32768).
    audio: { context: null, node: null, frames: 0, peak: 0 },
    gestured: false,

    audioOpen: function (channels) {
      var a = this.audio, Context = window.AudioContext || window.webkitAudioContext;
      var active = navigator.userActivation ? navigator.userActivation.hasBeenActive : this.gestured;
      if (a.context || !Context || !active) return 0;
      try {
        var context = new Context();
        var node = context.createScriptProcessor(2048, 0, 2);
        node.onaudioprocess = function (e) {
          var out = e.outputBuffer, n = out.length, ptr = _skorn_web_audio_frames(n, channels);
          if (!ptr) return;
          var s = new Int16Array(HEAPU8.buffer, ptr, n * channels);
          var left = out.getChannelData(0), right = out.getChannelData(1), peak = a.peak;
          for (var k = 0; k < n; ++k) {
            var l = s[k * channels], r = channels === 2 ? s[k * 2 + 1] : l;
            left[k] = l / 32768;
            right[k] = r / 32768;
            peak = Math.max(peak, Math.abs(l), Math.abs(r));
          }
          a.peak = peak;
          a.frames += n;
        };
        node.connect(context.destination);
        context.resume();
        a.context = context;
        a.node = node;
        return context.sampleRate;
      } catch (e) {
        return 0;
      }
    },

    audioClose: function () {
      var a = this.audio;
      if (!a.context) return;
      a.node.onaudioprocess = null;
      a.node.disconnect();
      a.context.close();
      a.context = a.node = null;
    }
  };
  return page;
})();
