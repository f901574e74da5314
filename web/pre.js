// The page's side of the game's save, before the game's main runs: /data lives in IndexedDB (emscripten's
// IDBFS), read in before main and written back after every frame that changed a file in it, and one tab
// at a time has it (a Web Lock held while the page lives; a second tab gets none and touches nothing).
//
// The write-back is the page's own, in IDBFS's records (so the read-in at the next load finds them), as
// the browser's storage can fail it in ways IDBFS never hears of: a full quota aborts the transaction, a
// clearing of the site's data closes the connection under it, a deletion waits on it. Every write-back
// ends in one of success, an error, an abort or a time-out; a failed one is retried on a fresh
// connection (which creates the database again if it went) with the whole save, and a failure that
// lasts is shown to the player while the game plays on.
(function () {
  if (typeof ENVIRONMENT_IS_PTHREAD !== 'undefined' && ENVIRONMENT_IS_PTHREAD) return;
  var folder = '/data';
  var storeName = 'FILE_DATA';  // IDBFS's object store, keyed by each file's path
  // A write-back of the save takes IndexedDB milliseconds; one that has not ended after this never may.
  var timeoutMs = 4000;
  var retryMs = 1000;
  // A failure lasting this long without a success between is shown to the player.
  var noticeAfterMs = 2500;
  var save = {
    busy: false,      // another tab holds the save
    dirty: false,     // a file under /data changed since the last write-back began
    syncing: false,
    syncs: 0,         // write-backs finished
    failures: 0,
    retryAt: 0,       // after a failed write-back, the next try waits a little (performance.now())
    reopens: 0,       // connections opened again after one closed, went or failed
    problem: '',      // why the last write-back failed ('' after a success)
    failingSince: null,
    notices: 0,       // times the notice that progress cannot be saved came up
    persisted: null,  // the browser's answer to navigator.storage.persist(), asked at the first touch
    state: function () { return save.busy ? 1 : 0; },
    afterFrame: function () {
      if (save.dirty && !save.syncing && performance.now() >= save.retryAt) writeBack();
    },
    // Nothing the game wrote is waiting to reach IndexedDB.
    settled: function () { return !save.dirty && !save.syncing; },
    noticeShown: function () { return !!notice && notice.style.display !== 'none'; },
  };
  Module['busgameSave'] = save;

  var db = null;       // the connection the write-backs use
  var opened = false;  // one has been opened before: the next is a reopening
  var whole = true;    // the next write-back writes every file (the database may hold none of it)
  var stored = {};     // what the last write-back left in the database: path -> modification time (ms)

  // The connection is of no more use (closed by the browser, asked to go, or failed under a write):
  // the next write-back opens another and writes the whole save into it.
  function letGo(connection) {
    if (connection && db === connection) db = null;
    try { if (connection) connection.close(); } catch (e) { /* closed already */ }
    whole = true;
    save.dirty = true;
  }

  // The connection kept open between write-backs hears of the database's trouble as it comes, so the
  // whole save goes back even when the game writes nothing more.
  function hear(connection) {
    // A deletion or an upgrade elsewhere waits for this connection to close: it goes at once.
    connection.onversionchange = function () { letGo(connection); };
    // The browser closed it (the site's data cleared, the disk gone).
    connection.onclose = function () { letGo(connection); };
  }

  function open(done) {
    var factory = typeof indexedDB !== 'undefined' ? indexedDB : null;
    if (!factory) return done(new Error('this browser gives the page no IndexedDB'));
    var request;
    try {
      request = factory.open(folder, IDBFS.DB_VERSION);
    } catch (e) {
      return done(e);
    }
    // As IDBFS makes it, so a database made here reads in as one of its own.
    request.onupgradeneeded = function () {
      var made = request.result;
      var files = made.objectStoreNames.contains(storeName) ? request.transaction.objectStore(storeName)
                                                             : made.createObjectStore(storeName);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () {
      hear(request.result);
      done(null, request.result);
    };
    request.onerror = function (e) {
      e.preventDefault();
      done(request.error || new Error('IndexedDB would not open the save'));
    };
  }

  // Every file and folder under /data as IDBFS records it: path -> stat.
  function localFiles() {
    var out = {};
    var check = [folder];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        out[path] = stat;
        if (FS.isDir(stat.mode)) check.push(path);
      });
    }
    return out;
  }

  function record(path, stat) {
    if (FS.isDir(stat.mode)) return { timestamp: stat.mtime, mode: stat.mode };
    return { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) };
  }

  // One write-back: the files changed since what the database holds (all of them when `whole`), and
  // the ones gone deleted, in one transaction. `done(error)` is called exactly once.
  function write(connection, done) {
    var ended = false;
    var timer = 0;
    var tx = null;
    var end = function (error) {
      if (ended) return;
      ended = true;
      clearTimeout(timer);
      done(error);
    };
    timer = setTimeout(function () {
      try { if (tx) tx.abort(); } catch (e) { /* it ended meanwhile */ }
      end(new Error('IndexedDB did not answer within ' + timeoutMs / 1000 + ' s'));
    }, timeoutMs);
    var files, written = {};
    try {
      files = localFiles();
      tx = connection.transaction([storeName], 'readwrite');
      var store = tx.objectStore(storeName);
      tx.oncomplete = function () {
        stored = written;
        end(null);
      };
      tx.onabort = function () { end(tx.error || new Error('the transaction was aborted')); };
      tx.onerror = function (e) {
        // The transaction aborts after this; its error says why.
        end((e.target && e.target.error) || tx.error || new Error('a write failed'));
      };
      var all = whole;
      if (all) store.clear();
      Object.keys(files).sort().forEach(function (path) {
        var time = files[path].mtime.getTime();
        written[path] = time;
        if (all || stored[path] !== time) store.put(record(path, files[path]), path);
      });
      if (!all) {
        Object.keys(stored).forEach(function (path) { if (!(path in files)) store.delete(path); });
      }
    } catch (e) {
      try { if (tx) tx.abort(); } catch (e2) { /* not started */ }
      end(e);
    }
  }

  function why(error) {
    var name = error && error.name;
    if (name === 'QuotaExceededError') return "the browser's storage for this site is full";
    if (name === 'InvalidStateError') return "the browser closed this site's storage";
    if (/did not answer/.test(String(error && error.message))) return "the browser's storage does not answer";
    if (/no IndexedDB/.test(String(error && error.message))) return 'this browser keeps no storage for the page';
    return (name ? name + ': ' : '') + ((error && error.message) || String(error));
  }

  function failed(error) {
    save.syncing = false;
    save.failures++;
    save.dirty = true;
    save.retryAt = performance.now() + retryMs;
    save.problem = why(error);
    if (save.failingSince === null) save.failingSince = performance.now();
    letGo(db);
    console.error('busgame: cannot write the save to IndexedDB (' + save.problem + '): ' +
      (error && error.name ? error.name + ': ' + error.message : error));
    if (performance.now() - save.failingSince >= noticeAfterMs && save.failures >= 2) showNotice(save.problem);
  }

  function writeBack() {
    save.dirty = false;
    save.syncing = true;
    var go = function (connection) {
      write(connection, function (error) {
        if (error) return failed(error);
        save.syncing = false;
        save.syncs++;
        whole = false;
        if (save.failingSince !== null) console.log('busgame: the save reaches IndexedDB again');
        save.failingSince = null;
        save.problem = '';
        hideNotice();
      });
    };
    if (db) return go(db);
    // The open may never answer either (a deletion waiting on another tab): it counts as the write-back's.
    var answered = false;
    var timer = setTimeout(function () {
      answered = true;
      failed(new Error('IndexedDB did not answer within ' + timeoutMs / 1000 + ' s'));
    }, timeoutMs);
    open(function (error, connection) {
      if (answered) {
        try { if (connection) connection.close(); } catch (e) { /* gone */ }
        return;
      }
      answered = true;
      clearTimeout(timer);
      if (error) return failed(error);
      if (opened) save.reopens++;
      opened = true;
      db = connection;
      // Whatever went on while the page had no connection (the site's data cleared, the database
      // deleted) left no trace this page could see: a new connection gets the whole save.
      whole = true;
      go(connection);
    });
  }

  // A small notice over the top of the game, clear of its buttons' touches: the game plays on.
  var notice = null;
  function showNotice(reason) {
    if (!notice) {
      notice = document.createElement('div');
      notice.id = 'save-notice';
      notice.setAttribute('role', 'status');
      notice.style.cssText = 'position:fixed;top:calc(env(safe-area-inset-top) + 4px);left:50%;' +
        'transform:translateX(-50%);max-width:30vw;z-index:3;pointer-events:none;padding:4px 8px;' +
        'border-radius:6px;background:rgba(90,20,20,0.85);color:#fff;font:13px/1.25 sans-serif;' +
        'text-align:center;display:none';
      document.body.appendChild(notice);
    }
    var text = 'Progress cannot be saved in this browser: ' + reason + '.';
    if (notice.style.display === 'none' || notice.textContent !== text) {
      if (notice.style.display === 'none') save.notices++;
      notice.textContent = text;
      notice.style.display = 'block';
    }
  }
  function hideNotice() {
    if (notice) notice.style.display = 'none';
  }

  function under(path) {
    return typeof path === 'string' && (path === folder || path.indexOf(folder + '/') === 0);
  }

  // Every way a file of the save changes goes through one of these.
  function watch() {
    var wrap = function (name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        if (under(pathOf.apply(null, arguments))) save.dirty = true;
        return result;
      };
    };
    var first = function (path) { return typeof path === 'string' ? path : path && path.path; };
    wrap('write', function (stream) { return stream.path; });
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    ['truncate', 'unlink', 'rmdir', 'mkdir', 'symlink'].forEach(function (name) { wrap(name, first); });
    wrap('rename', function (from, to) { return under(from) ? from : to; });
  }

  // A phone's browser may evict the site's storage under pressure unless the site's is kept: asked at
  // the player's first touch, click or key (some browsers ask the player), the answer in the console.
  function askToKeep() {
    ['touchend', 'mousedown', 'keydown'].forEach(function (type) { removeEventListener(type, askToKeep, true); });
    var storage = navigator.storage;
    if (!storage || !storage.persist) {
      save.persisted = 'unavailable';
      console.log('busgame: this browser cannot be asked to keep the save (no navigator.storage.persist)');
      return;
    }
    storage.persist().then(function (kept) {
      save.persisted = kept ? 'granted' : 'refused';
      console.log(kept ? 'busgame: persistent storage granted: the browser keeps the save under storage pressure'
                       : 'busgame: persistent storage refused: the browser may evict the save under storage pressure');
    }, function (e) {
      save.persisted = 'failed';
      console.error('busgame: asking for persistent storage failed: ' + e);
    });
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (type) { addEventListener(type, askToKeep, true); });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('busgame-save');
    FS.mkdir(folder);
    var begin = function (held) {
      if (!held) {
        save.busy = true;
        removeRunDependency('busgame-save');
        return;
      }
      FS.mount(IDBFS, {}, folder);
      FS.syncfs(true, function (error) {
        if (error) console.error('busgame: cannot read the save from IndexedDB: ' + error);
        // IDBFS's connection, deaf to a deletion that would wait on it, becomes the write-backs' own.
        var cached = IDBFS.dbs[folder];
        if (cached) {
          delete IDBFS.dbs[folder];
          hear(cached);
          db = cached;
          opened = true;
        }
        watch();
        removeRunDependency('busgame-save');
      });
    };
    if (!navigator.locks) {
      // No Web Locks in this browser: nothing keeps a second tab off the save.
      begin(true);
      return;
    }
    navigator.locks.request('busgame-save', { ifAvailable: true }, function (lock) {
      begin(lock !== null);
      // Held until the page goes.
      return lock ? new Promise(function () {}) : undefined;
    });
  });

  // The page going away: whatever is left goes now (a frame that wrote has begun its write-back already).
  addEventListener('pagehide', function () { if (save.dirty && !save.syncing) writeBack(); });
})();
