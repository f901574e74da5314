// A writer process that changes the save every frame is killed at random moments, again and again, on
// one data folder, or on a fresh one each time so that the kills land in the store's first commit.
// After each kill the reopened save must hold every frame the writer had ended (and at most the one it
// was ending), with no damage reported beyond a torn last record. BUSGAME_KILL_SOAK_KILLS sets how
// many kills (100 by default); the figures go to the standard output.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "tests/unit/TestWorld.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::int32_t>;

constexpr int kSlots = 5;
// Small, so that compactions (snapshot rewrites) come often enough to be killed in the middle of.
constexpr std::size_t kCompactAfterBytes = 2048;

std::string slot(int i) {
  return "Slot" + std::to_string(i);
}

// What frame f changes: every frame its number, one slot in turn, and every seventh frame a removal.
template <class Store>
void applyFrame(Store& store, std::int32_t f) {
  store.write("Frame", f);
  store.write(slot(f % kSlots), f * 3);
  if (f % 7 == 0) store.remove(slot((f + 2) % kSlots));
}

// The save as it must be once frames 1..frames have ended.
Values expectedAfter(std::int32_t frames) {
  struct Model {
    Values values;
    void write(const std::string& key, std::int32_t value) { values[key] = value; }
    void remove(const std::string& key) { values.erase(key); }
  } model;
  for (std::int32_t f = 1; f <= frames; ++f) applyFrame(model, f);
  return model.values;
}

Values readBack(const ProgressStore& store) {
  Values values;
  for (const std::string& key : {std::string("Frame"), slot(0), slot(1), slot(2), slot(3), slot(4)}) {
    if (store.contains(key)) values[key] = store.read(key);
  }
  return values;
}

// The writer: continues from the save it finds, reporting each frame through `report` once it ended.
[[noreturn]] void writer(const std::filesystem::path& folder, int report) {
  Log log;
  log.setStderr(false);
  ProgressStore store(folder, log, {.compactAfterBytes = kCompactAfterBytes});
  for (std::int32_t f = store.read("Frame") + 1;; ++f) {
    applyFrame(store, f);
    store.endFrame();
    if (::write(report, &f, sizeof f) != sizeof f) ::_exit(3);
  }
}

// How many kills a soak makes: 100, or BUSGAME_KILL_SOAK_KILLS for a longer run that measures.
int killsWanted() {
  const char* wanted = std::getenv("BUSGAME_KILL_SOAK_KILLS");
  const int n = wanted ? std::atoi(wanted) : 0;
  return n > 0 ? n : 100;
}

struct Soak {
  // Every life starts on an empty folder and is killed within its first frames: the store's first
  // commit, which writes the first snapshot and then the journal that follows it.
  bool freshFolder = false;
  int framesFirst = 30;    // the writer ends up to this many frames before the kill comes...
  int microsAfter = 2000;  // ...and goes on for up to this long
};

void soak(const Soak& how) {
  // A folder of this run's own: two runs at once (two checkouts, two build presets) must not share it.
  const testworld::TestFolder temp;
  const auto folder = temp.root() / "kill-soak";
  std::filesystem::create_directories(folder);

  const int wanted = killsWanted();
  const auto timeLimit = std::chrono::seconds(std::max(20, wanted / 5));
  std::mt19937 random(20240611);
  const auto started = std::chrono::steady_clock::now();

  int kills = 0, tornTails = 0, framesAhead = 0, snapshotsCut = 0, beforeJournal = 0, otherErrors = 0;
  std::string firstOther;
  std::int32_t lost = 0, saved = 0;
  while (kills < wanted && std::chrono::steady_clock::now() - started < timeLimit) {
    if (how.freshFolder) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      saved = 0;
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      writer(folder, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);

    // Let it end a few frames (none: it dies while opening the save), then a little more.
    std::int32_t reported = saved;
    const int framesFirst = static_cast<int>(random() % static_cast<unsigned>(how.framesFirst));
    for (int n = 0; n < framesFirst && ::read(pipeEnds[0], &reported, sizeof reported) == sizeof reported;)
      ++n;
    std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<unsigned>(how.microsAfter)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (std::int32_t f = 0; ::read(pipeEnds[0], &f, sizeof f) == sizeof f;) reported = f;
    ::close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;
    ++kills;
    // A snapshot is written beside its final name and renamed over it: a file left beside it means
    // the kill came in the middle of a compaction.
    for (const char* name : {ProgressStore::kSnapshotName, ProgressStore::kBackupName}) {
      if (std::filesystem::exists(folder / (std::string(name) + ".tmp"))) {
        ++snapshotsCut;
        break;
      }
    }
    const bool anySnapshot = std::filesystem::exists(folder / ProgressStore::kSnapshotName) ||
                             std::filesystem::exists(folder / ProgressStore::kBackupName);
    if (anySnapshot && !std::filesystem::exists(folder / ProgressStore::kJournalName)) ++beforeJournal;

    Log log;
    log.setStderr(false);
    ProgressStore store(folder, log, {.compactAfterBytes = kCompactAfterBytes});
    const Values found = readBack(store);
    const std::int32_t frame = store.read("Frame");
    SCOPED_TRACE("kill " + std::to_string(kills) + ": frame " + std::to_string(reported) +
                 " had ended, the save holds frame " + std::to_string(frame));
    // The writer may have ended one more frame than it got to report.
    EXPECT_GE(frame, reported);
    EXPECT_LE(frame, reported + 1);
    if (frame < reported) lost += reported - frame;
    if (frame > reported) ++framesAhead;
    EXPECT_EQ(found, expectedAfter(frame)) << "the save is not what frames 1 to " << frame << " made it";
    for (const LogLine& line : log.linesSince(0)) {
      if (line.level != LogLevel::Error) continue;
      if (line.text.find("ends in an incomplete record") != std::string::npos) {
        ++tornTails;
      } else if (otherErrors++ == 0) {
        firstOther = "kill " + std::to_string(kills) + ": " + line.text;
      }
    }
    if (::testing::Test::HasFailure()) break;
    saved = frame;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "kill soak" << (how.freshFolder ? " (a fresh folder every life)" : "") << ": " << kills
            << " kills in " << seconds << " s, " << saved << " frames saved, " << lost
            << " ended frames lost, " << framesAhead << " kills after an unreported frame, " << tornTails
            << " torn last records, " << snapshotsCut << " kills in the middle of a snapshot, "
            << beforeJournal << " kills after a snapshot with no journal on disk, " << otherErrors
            << " error lines beyond a torn last record\n";
  EXPECT_EQ(otherErrors, 0) << "damage beyond a torn last record, the first after " << firstOther;
  // A run cut short by the time limit still has to have killed the writer often enough to mean something.
  EXPECT_GE(kills, 20);
}

TEST(ProgressStoreKillSoak, EveryEndedFrameSurvivesAKillAtAnyMoment) {
  soak({});
}

TEST(ProgressStoreKillSoak, AKillInTheFirstCommitOfAFreshStoreLosesNothingAndSaysNothing) {
  soak({.freshFolder = true, .framesFirst = 2, .microsAfter = 3000});
}

}  // namespace
}  // namespace engine
