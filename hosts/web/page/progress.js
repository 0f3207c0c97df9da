// The saved game in a browser: the settings file's bytes in the page's own small IndexedDB
// store, and a copy in localStorage that the browser holds as soon as a save's own task ends.
// Every tab of the game shares both. A save reads what is stored, lets the game fold it in
// (stars only go up: web_main.cpp, sp_take_in), and writes the result, under a lock the tabs
// share; the other tabs pick it up at once. A copy that is not a whole settings file never
// wins: the game refuses it. Loaded by index.html before the game's script, so the read starts
// with the page; page/pre.js drives it.
(function() {
  var kDatabase = 'shape-puzzle-progress', kVersion = 1, kStore = 'files', kKey = 'settings', kFormat = 1;
  var kCopy = 'shape-puzzle-settings', kLock = 'shape-puzzle-progress', kChannel = 'shape-puzzle-progress';
  // Where earlier versions of the game kept it (the runtime's IDBFS folder): read, never changed.
  var kOldDatabase = '/progress', kOldStore = 'FILE_DATA', kOldKey = '/progress/settings';

  var sp = window.shapePuzzle = window.shapePuzzle || {};
  sp.progress = {saves: 0, copied: 0, acknowledged: 0, failed: 0, restored: false, pickedUp: 0, imported: false};

  function request(req) {
    return new Promise(function(resolve, reject) {
      req.onsuccess = function() { resolve(req.result); };
      req.onerror = function(e) { e.preventDefault(); reject(req.error); };
    });
  }
  function done(tx) {
    return new Promise(function(resolve, reject) {
      tx.oncomplete = function() { resolve(); };
      tx.onabort = tx.onerror = function(e) { if (e && e.preventDefault) e.preventDefault(); reject(tx.error || new Error('aborted')); };
    });
  }

  var opened = null;
  function database() {
    if (!opened) {
      opened = new Promise(function(resolve, reject) {
        var req = indexedDB.open(kDatabase, kVersion);
        req.onupgradeneeded = function() {
          if (!req.result.objectStoreNames.contains(kStore)) req.result.createObjectStore(kStore);
        };
        req.onsuccess = function() {
          var db = req.result;
          db.onversionchange = function() { db.close(); opened = null; };
          resolve(db);
        };
        req.onerror = function(e) { e.preventDefault(); opened = null; reject(req.error); };
        req.onblocked = function() { opened = null; reject(new Error('the store is blocked by an older tab')); };
      });
    }
    return opened;
  }

  // The stored record, {format, text, saved}, or null; one of another format is not ours to read.
  function readRecord() {
    return database().then(function(db) {
      return request(db.transaction([kStore], 'readonly').objectStore(kStore).get(kKey));
    }).then(function(record) {
      return record && record.format === kFormat && typeof record.text === 'string' ? record : null;
    });
  }
  // Resolves once the record is on the disk ("strict"; Chromium's default may leave it in the
  // system's cache).
  function writeRecord(text) {
    return database().then(function(db) {
      var tx = db.transaction([kStore], 'readwrite', {durability: 'strict'});
      tx.objectStore(kStore).put({format: kFormat, text: text, saved: Date.now()}, kKey);
      return done(tx);
    });
  }

  // The databases there are at the start, where the browser lists them ({name: true}), else
  // null. One that is not there holds no saved game: the start does not wait for it to be made
  // (a first visit) or made and taken back (an earlier version's that never was).
  var listed = null;
  try {
    listed = indexedDB.databases ? indexedDB.databases().then(function(all) {
      var names = {};
      all.forEach(function(d) { names[d.name] = true; });
      return names;
    }, function() { return null; }) : null;
  } catch (e) {}
  var absent = function(name) {
    return (listed || Promise.resolve(null)).then(function(names) { return !!names && !names[name]; });
  };
  // The record at the start: as soon as the list says there is no store, none.
  function readFirstRecord() {
    var reading = readRecord();
    return new Promise(function(resolve, reject) {
      reading.then(resolve, reject);
      absent(kDatabase).then(function(none) { if (none) resolve(null); });
    });
  }

  // The settings file an earlier version kept in its IDBFS folder. Opened without a version,
  // and only when it exists: a new, empty one is never made.
  function readOld() {
    return absent(kOldDatabase).then(function(none) { return none ? null : openOld(); });
  }
  function openOld() {
    return new Promise(function(resolve) {
      try {
        var req = indexedDB.open(kOldDatabase);
        req.onupgradeneeded = function() { req.transaction.abort(); };
        req.onerror = function(e) { e.preventDefault(); resolve(null); };
        req.onsuccess = function() {
          var db = req.result;
          try {
            if (!db.objectStoreNames.contains(kOldStore)) { db.close(); resolve(null); return; }
            request(db.transaction([kOldStore], 'readonly').objectStore(kOldStore).get(kOldKey)).then(function(entry) {
              db.close();
              resolve(entry && entry.contents ? new TextDecoder().decode(entry.contents) : null);
            }, function() { db.close(); resolve(null); });
          } catch (e) { db.close(); resolve(null); }
        };
      } catch (e) { resolve(null); }
    });
  }

  // The localStorage copy: {format, text, saved}, or as earlier versions wrote it, {mtime, text}.
  function readCopy() {
    try {
      var copy = JSON.parse(localStorage.getItem(kCopy));
      if (!copy || typeof copy.text !== 'string') return null;
      return {text: copy.text, saved: typeof copy.saved === 'number' ? copy.saved : typeof copy.mtime === 'number' ? copy.mtime : 0};
    } catch (e) { return null; }
  }
  function writeCopy(text) {
    localStorage.setItem(kCopy, JSON.stringify({format: kFormat, text: text, saved: Date.now()}));
  }

  // Every generation there is, read once at the start: {first, others: [{text, newer, from}]}.
  // The game reads `first` as its file, then takes in the others.
  var store = window.shapeProgress = {};
  store.read = Promise.all([
    readFirstRecord().catch(function(e) { console.warn('progress: cannot read the saved game (' + e + ')'); return null; }),
    readOld(),
  ]).then(function(found) {
    var record = found[0], old = found[1], copy = readCopy(), all = [];
    if (record) all.push({text: record.text, saved: record.saved || 0, from: 'store'});
    else if (old !== null) all.push({text: old, saved: 0, from: 'old'});
    if (copy) all.push({text: copy.text, saved: copy.saved, from: 'copy'});
    if (record && old !== null) all.push({text: old, saved: 0, from: 'old'});
    var first = all.length ? all[0] : null;
    return {first: first, others: all.slice(1).map(function(g) {
      return {text: g.text, newer: g.saved > (first.saved || 0), from: g.from};
    })};
  });

  // What the game gives the store: fileText() its file now, takeIn(text, newer) -> 0 when
  // nothing came of it, 1 when it brought something, 3 when the game's file also has more than
  // `text` (save it); failed(full) a save the store refused.
  var game = null, saving = false, again = false, lastWritten = null;

  function lock(body) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request(kLock, body);
    // No Web Locks: write, read back, and fold in whatever another tab wrote meanwhile.
    var tries = 0;
    var attempt = function() {
      return body().then(readRecord).then(function(record) {
        if (record && record.text !== lastWritten && ++tries < 4 && game.takeIn(record.text, true)) return attempt();
      });
    };
    return attempt();
  }

  // The channel to the other tabs, made at the first save or once the first frame is shown
  // (store.listen): made in the page's head, it cost the start time.
  var channel, pickUp;
  function openChannel() {
    if (channel === undefined) {
      channel = null;
      try {
        channel = new BroadcastChannel(kChannel);
        channel.onmessage = function(e) { pickUp(e.data && e.data.text); };
      } catch (e) {}
    }
    return channel;
  }

  function sync() {
    saving = true;
    var save = ++sp.progress.saves;
    lock(function() {
      return readRecord().catch(function() { return null; }).then(function(record) {
        if (record && record.text !== lastWritten) game.takeIn(record.text, true);
        var text = game.fileText();
        if (text === null) return null;
        try { writeCopy(text); } catch (e) {}
        return writeRecord(text).then(function() {
          lastWritten = text;
          if (openChannel()) channel.postMessage({text: text});
        });
      });
    }).then(function() {
      sp.progress.acknowledged = save;
    }, function(error) {
      sp.progress.failed++;
      console.warn('progress: not saved (' + error + ')');
      game.failed(/quota/i.test(String(error && error.name) + error));
    }).then(function() {
      saving = false;
      if (again) { again = false; store.save(); }
    });
  }

  // After every save of the game's file: the copy at once, in this task (a tab closed now keeps
  // it), then the store; a save while one runs is written by the next, right after it.
  store.save = function() {
    if (!game) return;
    var copy = readCopy();
    if (copy && copy.text !== lastWritten) game.takeIn(copy.text, true);
    var text = game.fileText();
    if (text === null) return;
    try {
      writeCopy(text);
      sp.progress.copied++;
    } catch (e) {
      console.warn('progress: no second copy (' + e + ')');
    }
    if (saving) { again = true; return; }
    sync();
  };

  // Another tab saved: its stars show here too. A copy with less than this tab has is saved over.
  pickUp = function(text) {
    if (!game || typeof text !== 'string') return;
    var r = game.takeIn(text, true);
    if (r) sp.progress.pickedUp++;
    if (r & 2) store.save();
  };
  // Listening starts after the first frame (page/pre.js); what another tab saved before that is
  // in the copy, read once then. The first save opens the channel too, so a tab that saves
  // before then is heard by those already listening.
  var listening = false;
  store.listen = function() {
    if (listening) return;
    listening = true;
    openChannel();
    window.addEventListener('storage', function(e) {
      if (e.key !== kCopy || !e.newValue) return;
      try { pickUp(JSON.parse(e.newValue).text); } catch (err) {}
    });
    var copy = readCopy();
    if (copy && copy.text !== lastWritten && copy.text !== startText) pickUp(copy.text);
  };

  // The game has read `first`: the other generations go in, and a start from anything but this
  // store's own record (the copy, an earlier version's folder) is saved to it at once.
  var startText = null;  // the file the game started from
  store.started = function(hooks, read) {
    game = hooks;
    if (read.first) startText = read.first.text;
    var needSave = !read.first || read.first.from !== 'store';
    read.others.forEach(function(g) {
      // The same file again (the copy of the store's record, as a rule) brings nothing.
      var r = g.text === read.first.text ? 0 : game.takeIn(g.text, g.newer);
      if (r && g.from === 'copy') sp.progress.restored = true;
      if (r) needSave = true;
    });
    if (read.first && read.first.from === 'old') sp.progress.imported = true;
    if (read.first && read.first.from === 'copy') sp.progress.restored = true;
    if (read.first && read.first.from === 'store') lastWritten = read.first.text;
    if (needSave && game.fileText() !== null) store.save();
  };
})();
