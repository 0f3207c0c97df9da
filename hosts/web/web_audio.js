// Web Audio for the game's effects. One AudioContext, made suspended at start (a browser
// lets it run only after a user gesture); every effect goes through one gain node that holds
// the effects volume. Files are read from the page's file system and decoded once.
mergeInto(LibraryManager.library, {
  $WebAudio: {
    context: null,
    gain: null,
    decoded: {},       // path -> Promise of an AudioBuffer, or of null for a broken file
    playing: null,     // the sources started and not yet ended
    speaking: null,    // the spoken line's source, while one speaks
    speech: 0,         // bumped by every new line, so a line still decoding never starts late
    generation: 0,     // bumped by stop-all, so effects still decoding do not start late
    paused: false,
    volume: 1,
    ensure: function() {
      if (WebAudio.context) return WebAudio.context;
      var Ctor = window.AudioContext || window.webkitAudioContext;
      if (!Ctor) return null;
      WebAudio.playing = new Set();
      WebAudio.context = new Ctor();
      (window.shapePuzzle = window.shapePuzzle || {}).audioContext = WebAudio.context;
      WebAudio.gain = WebAudio.context.createGain();
      WebAudio.gain.gain.value = WebAudio.volume;
      WebAudio.gain.connect(WebAudio.context.destination);
      return WebAudio.context;
    },
    decode: function(path) {
      if (path in WebAudio.decoded) return WebAudio.decoded[path];
      var ctx = WebAudio.ensure();
      var p;
      try {
        var bytes = FS.readFile(path);
        // decodeAudioData takes the buffer over: hand it a copy.
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        p = new Promise(function(resolve) { ctx.decodeAudioData(copy, resolve, function() { resolve(null); }); });
      } catch (e) {
        p = Promise.resolve(null);
      }
      p = p.then(function(buffer) {
        if (!buffer) console.warn('sound: cannot play ' + path);
        return buffer;
      });
      WebAudio.decoded[path] = p;
      return p;
    },
  },

  webAudioPlay__deps: ['$WebAudio'],
  webAudioPlay: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (!WebAudio.ensure()) return;
    var generation = WebAudio.generation;
    WebAudio.decode(path).then(function(buffer) {
      if (!buffer || generation !== WebAudio.generation) return;
      var source = WebAudio.context.createBufferSource();
      source.buffer = buffer;
      source.connect(WebAudio.gain);
      source.onended = function() { WebAudio.playing.delete(source); };
      WebAudio.playing.add(source);
      source.start();
    });
  },

  // Speech has one lane: a new line stops the one speaking. Stop-all and pause take it along,
  // since its source is among the playing ones and its gain is the context's.
  webAudioSpeak__deps: ['$WebAudio'],
  webAudioSpeak: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (!WebAudio.ensure()) return;
    var line = ++WebAudio.speech;
    if (WebAudio.speaking) {
      try { WebAudio.speaking.stop(); } catch (e) {}
      WebAudio.playing.delete(WebAudio.speaking);
      WebAudio.speaking = null;
    }
    // Not in the file system: its language's package is not in yet. Ask for it; this line
    // stays unsaid.
    if (!FS.analyzePath(path).exists) {
      var lang = /\/voice\/([^/]+)\//.exec(path);
      if (lang && Module.shapeVoiceWanted) Module.shapeVoiceWanted(lang[1]);
      return;
    }
    var generation = WebAudio.generation;
    WebAudio.decode(path).then(function(buffer) {
      if (!buffer || generation !== WebAudio.generation || line !== WebAudio.speech) return;
      var source = WebAudio.context.createBufferSource();
      source.buffer = buffer;
      source.connect(WebAudio.context.destination);
      source.onended = function() {
        WebAudio.playing.delete(source);
        if (WebAudio.speaking === source) WebAudio.speaking = null;
      };
      WebAudio.playing.add(source);
      WebAudio.speaking = source;
      source.start();
    });
  },

  webAudioPreload__deps: ['$WebAudio'],
  webAudioPreload: function(pathPtr) {
    if (WebAudio.ensure()) WebAudio.decode(UTF8ToString(pathPtr));
  },

  webAudioStopAll__deps: ['$WebAudio'],
  webAudioStopAll: function() {
    WebAudio.generation++;
    if (!WebAudio.playing) return;
    WebAudio.playing.forEach(function(s) { try { s.stop(); } catch (e) {} });
    WebAudio.playing.clear();
  },

  // Pausing suspends the whole context: effects hold where they are and go on from there.
  webAudioPauseAll__deps: ['$WebAudio'],
  webAudioPauseAll: function() {
    WebAudio.paused = true;
    if (WebAudio.context) WebAudio.context.suspend();
  },

  webAudioResumeAll__deps: ['$WebAudio'],
  webAudioResumeAll: function() {
    WebAudio.paused = false;
    if (WebAudio.context) WebAudio.context.resume();
  },

  webAudioSetEffectsVolume__deps: ['$WebAudio'],
  webAudioSetEffectsVolume: function(volume) {
    WebAudio.volume = volume;
    if (WebAudio.gain) WebAudio.gain.gain.value = volume;
  },

  // From inside a user gesture: the browser lets the context run from now on.
  webAudioUnlock__deps: ['$WebAudio'],
  webAudioUnlock: function() {
    var ctx = WebAudio.ensure();
    if (!ctx) return;
    if (!WebAudio.paused && ctx.state !== 'running') {
      ctx.resume();
    }
  },
});
