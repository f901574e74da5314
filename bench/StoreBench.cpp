// The cost of one durable progress write, beside the same durability from an embedded SQL database.
// Files go to $BUSGAME_BENCH_DIR or the system temp folder; a tmpfs there makes every sync free, so
// point it at a real disk for figures that mean something.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Where the benchmark's saves go: BUSGAME_BENCH_DIR picks the disk to measure.
testsupport::TempFolder benchFolder() {
  const char* base = std::getenv("BUSGAME_BENCH_DIR");
  return (base && *base) ? testsupport::TempFolder("bench", base) : testsupport::TempFolder("bench");
}

// write + endFrame: one journal record and one fdatasync, with the compactions that the default
// journal size brings in, spread over the writes as they are in play.
void BM_ProgressStoreWrite(benchmark::State& state) {
  const testsupport::TempFolder folder = benchFolder();
  engine::Log log;
  log.setStderr(false);
  engine::ProgressStore store(folder.path(), log);
  std::int32_t coins = 0;
  for (auto _ : state) {
    store.write("UserMoney", ++coins);
    store.endFrame();
  }
  if (store.failing()) state.SkipWithError("the store could not write");
}
BENCHMARK(BM_ProgressStoreWrite)->UseRealTime();

// The first change a store ever makes: its folder's first snapshot (both copies) and journal, and the
// second snapshot that follows at once so that no frame is recorded after the first.
void BM_ProgressStoreFirstCommit(benchmark::State& state) {
  const testsupport::TempFolder folder = benchFolder();
  engine::Log log;
  log.setStderr(false);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path save = folder.path() / std::to_string(n++);
    state.ResumeTiming();
    engine::ProgressStore store(save, log);
    store.write("GamePlayFirstTime", 1);
    store.endFrame();
    if (store.failing()) state.SkipWithError("the store could not write");
  }
}
BENCHMARK(BM_ProgressStoreFirstCommit)->UseRealTime();

// The frame loop ends every frame; most frames change nothing.
void BM_ProgressStoreIdleFrame(benchmark::State& state) {
  const testsupport::TempFolder folder = benchFolder();
  engine::Log log;
  log.setStderr(false);
  engine::ProgressStore store(folder.path(), log);
  store.write("UserMoney", 1);
  store.endFrame();
  for (auto _ : state) store.endFrame();
}
BENCHMARK(BM_ProgressStoreIdleFrame);

void check(benchmark::State& state, int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    state.SkipWithError((std::string(what) + ": " + sqlite3_errmsg(db)).c_str());
  }
}

// One autocommitted upsert of one key, synchronous=FULL. Argument 0: the default rollback journal,
// 1: write-ahead log.
void BM_SqliteUpsert(benchmark::State& state) {
  const bool wal = state.range(0) == 1;
  state.SetLabel(wal ? "journal_mode=WAL" : "journal_mode=DELETE");
  const testsupport::TempFolder folder = benchFolder();
  sqlite3* db = nullptr;
  if (sqlite3_open((folder.path() / "progress.db").c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    sqlite3_close(db);
    return;
  }
  check(state,
        sqlite3_exec(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr, nullptr,
                     nullptr),
        db, "journal_mode");
  check(state, sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db, "synchronous");
  check(state,
        sqlite3_exec(db, "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr,
                     nullptr, nullptr),
        db, "create");
  sqlite3_stmt* upsert = nullptr;
  check(state,
        sqlite3_prepare_v2(db,
                           "INSERT INTO progress(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr),
        db, "prepare");
  if (upsert) sqlite3_bind_text(upsert, 1, "UserMoney", -1, SQLITE_STATIC);
  std::int64_t coins = 0;
  for (auto _ : state) {
    if (!upsert) break;
    sqlite3_bind_int64(upsert, 2, ++coins);
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    if (rc != SQLITE_DONE) {
      check(state, rc, db, "upsert");
      break;
    }
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsert)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
