// The page's side of the host (web_main.cpp): what the C++ side calls on Module, the settings
// file kept by the page's store (page/progress.js), and the browser's back gesture.
var sp = window.shapePuzzle = window.shapePuzzle || {};
// Marks of the start-up, for ./bench (hosts/web/bench/start.mjs): what came when.
var mark = function(name) { if (window.performance && performance.mark) performance.mark(name); };
mark('script');
var query = new URLSearchParams(location.search);
Module.canvas = Module.canvas || document.getElementById('canvas');
Module.shapeTestMode = query.has('test');
Module.shapeSeed = parseInt(query.get('seed') || '0', 10);
Module.shapeLevel = parseInt(query.get('level') || '0', 10);
var kSettingsPath = '/progress/settings';

// What index.html started: the compiled code, the main screen's files and the saved game.
var start = Module.shapeStart || {};
if (start.wasm) {
  Module.instantiateWasm = function(imports, receive) {
    mark('script run');
    start.wasm.then(function(module) {
      return WebAssembly.instantiate(module, imports).then(function(instance) {
        mark('code ready');
        receive(instance, module);
      });
    }).catch(function(error) {
      console.error('the game\'s code: ' + error);
      abort(error);
    });
    return {};
  };
}

// The settings file is /progress/settings: the page's store (page/progress.js) reads it in
// before the game starts, and keeps it after every flush of the settings store. The main
// screen's files go to /assets. Both are written in once the runtime's memory exists
// (preRun): the file system writes through it.
var progressRead = {first: null, others: []}, firstFiles = null;
Module.preInit = Module.preInit || [];
Module.preInit.push(function() {
  FS.mkdir('/progress');
  FS.mkdir('/assets');
  addRunDependency('progress');
  var read = window.shapeProgress ? window.shapeProgress.read : Promise.resolve(progressRead);
  read.then(function(found) {
    mark('progress read');
    progressRead = found;
    removeRunDependency('progress');
  }, function(error) {
    console.warn('progress: cannot read the saved game (' + error + '); starting afresh');
    removeRunDependency('progress');
  });
  addRunDependency('first files');
  var gotFirst = function(buffer) {
    mark('files in');
    firstFiles = buffer;
    removeRunDependency('first files');
  };
  var fetchFirst = function() {
    fetchBytes('shape-puzzle.data', {cache: 'no-store'}).then(gotFirst, function(error) {
      console.warn('the game\'s files: cannot load the first (' + error + '); trying again');
      setTimeout(fetchFirst, 1000);
    });
  };
  (start.data || Promise.reject(new Error('not started'))).then(gotFirst, fetchFirst);
  // The page made the drawing context already (index.html); the same, where it did not.
  if (!Module.preinitializedWebGLContext) {
    try {
      Module.preinitializedWebGLContext = Module.canvas.getContext('webgl',
        {alpha: false, depth: false, stencil: false, antialias: false});
    } catch (e) {}
  }
});

// A file's bytes; an HTTP error fails like a lost network. With `onChunk`, the bytes are read
// as they arrive: onChunk(received, joined), where joined() gives every byte so far as one
// Uint8Array and joined.last the piece just in. onChunk may return a function that gives the
// whole at the end: it keeps the bytes itself from then on. When that function is marked
// `complete`, the whole is in: it is handed on at once, not after the stream's own end, which
// can come a frame later.
function fetchBytes(url, init, onChunk) {
  return fetch(url, init).then(function(response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    if (!onChunk || !response.body || !response.body.getReader) return response.arrayBuffer();
    var reader = response.body.getReader(), chunks = [], received = 0;
    var joined = function() {
      var all = new Uint8Array(received), at = 0;
      chunks.forEach(function(c) { all.set(c, at); at += c.length; });
      chunks = [all];
      return all;
    };
    var kept = null;  // what onChunk keeps the bytes in, once it does
    var next = function() {
      return reader.read().then(function(step) {
        if (step.done) return kept ? kept() : joined().buffer;
        if (!kept) chunks.push(step.value);
        received += step.value.length;
        joined.last = step.value;
        kept = onChunk(received, joined) || kept;
        if (kept) chunks = [];
        if (kept && kept.complete) {
          // Read to its end all the same, so the browser keeps the response whole.
          (function drain() { reader.read().then(function(step) { if (!step.done) drain(); }, function() {}); })();
          return kept();
        }
        return next();
      });
    };
    return next();
  });
}

// A package's whole size, from its first bytes (see writePackage), or 0 while its index is
// not in yet.
function packageSize(bytes) {
  if (bytes.length < 4) return 0;
  var length = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
  if (bytes.length < 4 + length) return 0;
  var index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
  return index.reduce(function(sum, entry) { return sum + entry[1]; }, 4 + length);
}

// The rest as it streams in: each file goes into /assets as soon as its bytes are in, and the
// pictures the index marks (level select's, first in the package) are decoded by the game
// straight after (sp_warm), so the last byte leaves little to do. Also reports bytes received
// of the whole to page/ring.js.
var restTotal = 0, restStream = null;
function restChunk(received, joined) {
  var s = restStream;
  if (!s) {
    var all = joined();
    restTotal = packageSize(all);
    if (!restTotal) {
      if (Module.shapeRestProgress) Module.shapeRestProgress(received, 0);
      return;
    }
    var length = new DataView(all.buffer, all.byteOffset, 4).getUint32(0, true);
    s = restStream = {bytes: new Uint8Array(restTotal), index: JSON.parse(new TextDecoder().decode(all.subarray(4, 4 + length))),
                      have: 0, next: 0, offset: 4 + length};
    s.bytes.set(all.subarray(0, Math.min(all.length, restTotal)));
    s.have = all.length;
  } else {
    var chunk = joined.last;
    if (s.have < restTotal) s.bytes.set(chunk.subarray(0, restTotal - s.have), s.have);
    s.have += chunk.length;
  }
  while (s.next < s.index.length && s.offset + s.index[s.next][1] <= s.have) {
    var entry = s.index[s.next++];
    writeAsset(entry[0], s.bytes.subarray(s.offset, s.offset + entry[1]));
    s.offset += entry[1];
    if (entry[2]) warm(entry[0]);
  }
  if (Module.shapeRestProgress) Module.shapeRestProgress(received, restTotal);
  var whole = function() {
    if (s.have < restTotal) throw new Error('the package is ' + s.have + ' bytes, its index says ' + restTotal);
    return s.bytes.buffer;
  };
  whole.complete = s.have >= restTotal;
  return whole;
}
function writeAsset(name, bytes) {
  var slash = name.lastIndexOf('/');
  if (slash > 0) FS.mkdirTree('/assets/' + name.slice(0, slash));  // voice/LANG/
  // A new file holds the package's own bytes, which nothing writes again: no copy, and none of
  // the opening, writing and closing a file costs the start. One there already is written over.
  var node = null;
  try { node = FS.create('/assets/' + name); } catch (e) {}
  if (node && node.contents !== undefined) {
    node.contents = bytes;
    node.usedBytes = bytes.length;
  } else {
    FS.writeFile('/assets/' + name, bytes);
  }
}
// One picture a task, so a frame is not held up by many. sp.warmed: those done, for the tests.
var warmQueue = [];
sp.warmed = [];
function warm(name) {
  warmQueue.push(name);
  if (warmQueue.length === 1) setTimeout(warmNext, 0);
}
function warmNext() {
  var name = warmQueue.shift();
  if (name && sp.ready && !restWritten && Module.ccall('sp_warm', 'number', ['string'], [name])) sp.warmed.push(name);
  if (warmQueue.length) setTimeout(warmNext, 0);
}

// A package (make-site.mjs): a 4-byte little-endian length, a JSON list of [name, size], then
// the files' bytes. Written into /assets.
// `from`: the files before it are written already.
function writePackage(buffer, from) {
  var view = new DataView(buffer), length = view.getUint32(0, true);
  var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
  var offset = 4 + length;
  index.forEach(function(entry, i) {
    if (i >= (from || 0)) writeAsset(entry[0], new Uint8Array(buffer, offset, entry[1]));
    offset += entry[1];
  });
}

// The first data package has only the main screen's files; the rest comes in a second one
// (make-site.mjs), fetched once the game's own files are in: fetched alongside, it slows them.
// The main screen starts without it and the page writes it into /assets after the first
// frame; until then the main screen answers, and a press that leads further waits in the game
// (sp_rest_in lets it go on). A level from the address, and the tests, wait for it before main.
var restBytes = null;
var restWritten = false;
function writeRest(buffer) {
  if (restWritten) return;
  // What streamed in is written already, unless the stream was not this buffer's.
  writePackage(buffer, restStream && restStream.have >= buffer.byteLength ? restStream.next : 0);
  restWritten = true;
  restStream = null;
  warmQueue = [];
  Module.shapeRestIn = true;
  sp.restIn = performance.now();
  if (Module.shapeRestProgress) Module.shapeRestProgress(buffer.byteLength, buffer.byteLength);
}
var restTries = 0;
function restFailed(error) {
  console.warn('the game\'s files: cannot load the rest (' + error + '); trying again');
  restBytes = new Promise(function(resolve) { setTimeout(resolve, Math.min(5000, 250 * ++restTries)); })
    .then(function() { restTotal = 0; restStream = null; return fetchBytes('shape-puzzle-rest.data', {cache: 'no-store'}, restChunk); });
  return restBytes;
}
function whenRest(then) {
  if (!restBytes) restBytes = fetchBytes('shape-puzzle-rest.data', undefined, restChunk);
  restBytes.then(then, function(error) { return restFailed(error).then(then, function() { whenRest(then); }); });
}
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  writePackage(firstFiles);
  firstFiles = null;
  if (!Module.shapeTestMode && progressRead.first) FS.writeFile(kSettingsPath, progressRead.first.text);
});
Module.preRun.push(function() {
  if (!Module.shapeTestMode && !Module.shapeLevel) return;
  addRunDependency('rest');
  whenRest(function(buffer) { writeRest(buffer); removeRunDependency('rest'); });
});
function restAfterFirstFrame() {
  if (restWritten) return;
  whenRest(function(buffer) {
    if (restWritten) return;
    writeRest(buffer);
    Module._sp_rest_in();
  });
}

// The game's settings store has read its file (main): the store's other generations go in.
// sp_take_in folds a whole file in by the game's own rule and refuses a damaged one.
Module.shapeProgressStarted = function() {
  if (!window.shapeProgress) return;
  window.shapeProgress.started({
    fileText: function() {
      try { return FS.readFile(kSettingsPath, {encoding: 'utf8'}); } catch (e) { return null; }
    },
    takeIn: function(text, newer) {
      return Module.ccall('sp_take_in', 'number', ['string', 'number'], [text, newer ? 1 : 0]);
    },
    failed: function(full) { if (Module._sp_save_failed) Module._sp_save_failed(full ? 1 : 0); },
  }, progressRead);
  progressRead = null;
};

// The voices of one language come as a package of their own, fetched in the background only
// when the game asks for a line of a language it does not have (Voice is on); lines asked
// for before it arrives stay silent. The parents' words in a language other than English come
// the same way, asked for once the rest is in and on the Language row; until they are in, the parents'
// corner shows its English pictures. The service worker keeps both for offline play.
// sp.voicePackages, sp.wordsPackages: the languages written in, in order, for the tests.
function languagePackages(kind, list) {
  var asked = {};
  return function(lang) {
    if (!/^[a-z]{2,3}$/.test(lang) || asked[lang]) return;
    asked[lang] = true;
    // The query keeps it out of the worker's static routes, so the worker sees it and keeps it.
    var url = 'shape-puzzle-' + kind + '-' + lang + '.data?' + kind;
    var workers = navigator.serviceWorker;
    var unkept = workers && !workers.controller && !Module.shapeTestMode;  // asked for past the worker
    fetchBytes(url).then(function(buffer) {
      writePackage(buffer);
      list.push(lang);
      if (sp.ready) Module._sp_assets_added();  // a screen showing English words takes these
      // Asked for before the worker took the page (a first visit), it is not kept: once the
      // worker takes the page (now, or while it came) it is asked for again through it (the
      // browser's cache answers).
      if (!unkept) return;
      var again = function() { fetch(url).catch(function() {}); };
      if (workers.controller) again();
      else workers.addEventListener('controllerchange', again, {once: true});
    }, function(error) {
      console.warn(kind + ': cannot load the ' + lang + ' package (' + error + '); asking again when it is wanted next');
      asked[lang] = false;
    });
  };
}
Module.shapeVoiceWanted = languagePackages('voice', sp.voicePackages = []);
Module.shapeWordsWanted = languagePackages('words', sp.wordsPackages = []);

// A flush changed the settings file.
Module.shapeSaveProgress = function() {
  if (window.shapeProgress) window.shapeProgress.save();
};

Module.shapeFirstFrame = function() {
  sp.firstFrame = performance.now();
  mark('first frame');
  document.body.classList.add('drawn');
  var loading = document.getElementById('loading');
  if (loading) loading.remove();
};

// The service worker that keeps the game offline. It fetches every file when it installs,
// so it starts only once the game shows: alongside the start, it slows it.
function registerWorker() {
  if ('serviceWorker' in navigator && !Module.shapeTestMode) {
    // Every start asks the server for a new version (the browser's own check can wait a day).
    navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'})
      .then(function(registration) { return registration.update(); })
      .catch(function(e) { console.warn('no offline copy, or no new version (' + e + ')'); });
  }
}

// The page's own furniture (page/*.js: the full-screen button, its styles) is built once the
// browser has shown the first frame: built before, it would hold the frame up.
// sp.furnished: built, for the tests.
var furniture = [];
sp.whenShown = function(build) {
  if (sp.furnished) build();
  else furniture.push(build);
};
function furnish() {
  sp.furnished = true;
  furniture.splice(0).forEach(function(build) { build(); });
}

// main has drawn the first frame: the furniture is built and the rest written in once the
// browser has shown it.
Module.shapeReady = function() {
  sp.ready = true;
  var after = function() {
    if (window.shapeProgress && window.shapeProgress.listen) window.shapeProgress.listen();
    furnish();
    restAfterFirstFrame();
    registerWorker();
  };
  if (document.hidden) setTimeout(after, 0);
  else requestAnimationFrame(function() { setTimeout(after, 0); });
};

Module.shapeNoWebGL = function() {
  document.body.classList.add('no-webgl');
};

// The game ended (the Back key on the main screen): a back gesture that did it leaves the
// page; otherwise the page offers to play again.
var leaving = false;
Module.shapeEnded = function() {
  sp.ended = true;
  if (leaving) { history.back(); return; }
  document.body.classList.add('ended');
};

// The browser's back gesture is the Back key: a guard entry in the history catches it, and is
// put back while the game runs, so the page is never left by accident.
if (!Module.shapeTestMode) {
  history.pushState({shapePuzzle: true}, '');
  window.addEventListener('popstate', function() {
    if (!Module._sp_back) return;
    leaving = true;
    if (Module._sp_back()) {
      leaving = false;
      history.pushState({shapePuzzle: true}, '');
    }
  });
}

// The script driver's dump of the running game. Each dump hands over the sound calls and
// open-URL requests since the previous one; the page keeps them all for its tests.
sp.audioLog = [];
sp.urlLog = [];
sp.dump = function() {
  var d = JSON.parse(UTF8ToString(Module._sp_dump()));
  if (d) { sp.audioLog.push.apply(sp.audioLog, d.audio); sp.urlLog.push.apply(sp.urlLog, d.urls); }
  return d;
};
sp.runScript = function(text) {
  var out = UTF8ToString(Module.ccall('sp_run_script', 'number', ['string'], [text]));
  return out.split('\n').filter(function(l) { return l; });
};
