// The page's side of the game's save, before the game's main runs: /data lives in IndexedDB (emscripten's
// IDBFS), read in before main and written back after every frame that changed a file in it, and one tab
// at a time has it (a Web Lock held while the page lives; a second tab gets none and touches nothing).
(function () {
  if (typeof ENVIRONMENT_IS_PTHREAD !== 'undefined' && ENVIRONMENT_IS_PTHREAD) return;
  var folder = '/data';
  var save = {
    busy: false,      // another tab holds the save
    dirty: false,     // a file under /data changed since the last write-back began
    syncing: false,
    syncs: 0,         // write-backs finished
    failures: 0,
    retryAt: 0,       // after a failed write-back, the next try waits a little (performance.now())
    state: function () { return save.busy ? 1 : 0; },
    afterFrame: function () {
      if (save.dirty && !save.syncing && performance.now() >= save.retryAt) writeBack();
    },
    // Nothing the game wrote is waiting to reach IndexedDB.
    settled: function () { return !save.dirty && !save.syncing; },
  };
  Module['busgameSave'] = save;

  function writeBack() {
    save.dirty = false;
    save.syncing = true;
    FS.syncfs(false, function (error) {
      save.syncing = false;
      if (error) {
        // Kept for a later try: the files are still in memory.
        save.failures++;
        save.dirty = true;
        save.retryAt = performance.now() + 1000;
        console.error('busgame: cannot write the save to IndexedDB: ' + error);
      } else {
        save.syncs++;
      }
    });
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
