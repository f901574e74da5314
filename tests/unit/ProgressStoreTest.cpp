/*
 * Tests a store of string keys and int32 values that lives in a folder as a snapshot, a backup
 * copy of it and a journal of frames. A test writes frames through a ProgressStore, ends the store
 * by closing it or killing its process, often changes the bytes on disk, then opens a new store on
 * the same folder and compares values and logged errors. One folder path and one log serve a whole
 * test, so a line count is taken before an open whose reports must be told from earlier ones. The
 * damage fixtures save a good folder that their case tables put back before each case.
 */
#include "engine/ProgressStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "tests/support/SaveBytes.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t>;
using testsupport::checksummedSnapshot;
using testsupport::forgedRecord;
using testsupport::TempFolder;

// The two ends of the value range, used to show that sign and full width survive a round trip
// through the journal and the snapshot.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One change of a frame: a value to set, or nothing to remove the key.
struct Change {
  std::string key;
  // Optional rather than a plain number because 0 is a value that can be stored: {"a", 0} leaves
  // "a" present, {"a", nullopt} makes it absent.
  std::optional<std::int32_t> value;
};
using Frame = std::vector<Change>;

// Stores are opened one after another on the same dir_. Closing a store saves its pending changes,
// so a test must end one store before it opens the next or looks at the final files.
class ProgressStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is only chosen here, not created; a test that places files by hand before the first
    // open has to create the folder itself.
    dir_ = root_ / "save";
    // Turns off the output to stderr; the lines can still be read back through linesSince(), on
    // which the error checks rest.
    log_.setStderr(false);
  }

  // The result is a pointer so that a test decides when the store closes: by scope, by reset(), or
  // at the end of the statement for a temporary such as open()->read(...). It uses the value dir_
  // has at the time of the call.
  std::unique_ptr<ProgressStore> open(ProgressStoreOptions options = {}) {
    return std::make_unique<ProgressStore>(dir_, log_, options);
  }

  fs::path file(const std::string& name) const { return dir_ / name; }

  // Changes run in list order within one frame, so the last one for a key wins: {"a", nullopt},
  // {"a", 3} ends with "a" at 3.
  static void apply(ProgressStore& store, const Frame& frame) {
    for (const Change& change : frame) {
      if (change.value) {
        store.write(change.key, *change.value);
      } else {
        store.remove(change.key);
      }
    }
    store.endFrame();
  }

  // Checks every key of `expected` and that the store holds nothing else of `known`.
  static void expectValues(const ProgressStore& store, const Values& expected,
                           const std::vector<std::string>& known) {
    for (const std::string& key : known) {
      auto it = expected.find(key);
      // Both calls are needed: a stored 0 and an absent key both read 0, and only contains() tells
      // them apart. A key missing from `known` is not looked at, so the list must also name keys
      // that should be gone.
      EXPECT_EQ(store.contains(key), it != expected.end()) << "key \"" << key << "\"";
      EXPECT_EQ(store.read(key), it == expected.end() ? 0 : it->second) << "key \"" << key << "\"";
    }
  }

  // `index` is a lineCount() taken earlier, or 0 for the whole test. Lines of other levels are
  // dropped, so a store may log them without upsetting the counts of errors.
  std::vector<std::string> errorsSince(std::size_t index) const {
    std::vector<std::string> errors;
    for (const LogLine& line : log_.linesSince(index)) {
      if (line.level == LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
  }

  bool errorNames(std::size_t since, const fs::path& path) const {
    for (const std::string& line : errorsSince(since)) {
      // A substring match: a longer name that begins with the path, such as its ".damaged-" copy,
      // matches as well.
      if (line.find(path.string()) != std::string::npos) return true;
    }
    return false;
  }

  // Names under which `name` was kept aside as damaged.
  std::vector<fs::path> keptAside(const std::string& name) const {
    std::vector<fs::path> found;
    // With the error code, a folder that does not exist yields an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      // rfind with position 0 can match only at the start, so this is a prefix test that does not
      // scan the rest of the name.
      if (entry.path().filename().string().rfind(name + ".damaged-", 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  // Saves every file of the folder so each case of a table starts from the same state.
  std::map<std::string, std::string> saveFolder() const {
    // Keyed by file name, so two saved states compare equal whatever order the directory lists its
    // entries in. The entries are read as files, so the folder must hold nothing but plain files
    // at this point.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      files[entry.path().filename().string()] = TempFolder::read(entry.path());
    }
    return files;
  }
  void restoreFolder(const std::map<std::string, std::string>& files) const {
    // The whole folder goes first, because a case may leave copies kept aside, a FIFO, a link or a
    // directory that overwriting the saved files would not clear. remove_all removes a link
    // itself, not what it points to.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& [name, bytes] : files) TempFolder::write(dir_ / name, bytes);
  }

  // Runs `body` in a child process that is then killed with SIGKILL: no destructor, no exit handler.
  void runAndKill(const std::function<void(ProgressStore&)>& body) {
    // The child gets a copy of the parent's memory, so what the body does reaches the parent
    // through the files alone. A reopen after the kill therefore sees what the store had handed to
    // the system by then.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Lines logged in the child stay in the child; the parent's log_ records just what the later
      // reopen reports.
      Log childLog;
      childLog.setStderr(false);
      ProgressStore store(dir_, childLog);
      body(store);
      // SIGKILL cannot be caught, so the destructor of `store`, which would save pending changes,
      // does not run. If raise() should fail, _Exit(99) still skips the destructor and the
      // parent's signal check reports the status.
      std::raise(SIGKILL);
      std::_Exit(99);
    }
    int status = 0;
    // Waiting makes sure the child is gone before the caller opens the same folder. These
    // assertions return from this helper alone; the calling test goes on after a failure.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  }

  TempFolder root_{"store"};
  // Some tests point this at another place under root_ before their first open().
  fs::path dir_;
  // Gathers lines over the whole test, across all stores opened in this process.
  Log log_;
};

TEST_F(ProgressStoreTest, AbsentKeysReadZeroAndChangesAreSeenAtOnce) {
  auto store = open();
  EXPECT_EQ(store->read("UserMoney"), 0);
  EXPECT_FALSE(store->contains("UserMoney"));

  store->write("UserMoney", 1000);
  EXPECT_EQ(store->read("UserMoney"), 1000);
  store->write("UserMoney", 1250);
  EXPECT_EQ(store->read("UserMoney"), 1250);
  // Keys differ by case: "usermoney" is another key and still absent.
  EXPECT_EQ(store->read("usermoney"), 0);

  // A stored 0 is a present key, unlike an absent one.
  store->write("checkp", 0);
  EXPECT_TRUE(store->contains("checkp"));
  store->remove("checkp");
  EXPECT_FALSE(store->contains("checkp"));
  EXPECT_EQ(store->read("checkp"), 0);
  // Removing a key that was never there is allowed and must not bring it into being.
  store->remove("never-written");
  EXPECT_FALSE(store->contains("never-written"));
}

// Runs each list of frames in three storage modes, checking the values once in the open store and
// once after a reopen. The values must not depend on which file they came back from.
TEST_F(ProgressStoreTest, FramesSurviveReopenFromJournalAndFromSnapshot) {
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"replace in a later frame", {{{"a", 1}}, {{"a", 2}}}, {{"a", 2}}},
      {"remove in a later frame", {{{"a", 1}, {"b", 2}}, {{"a", std::nullopt}}}, {{"b", 2}}},
      {"remove then write in one frame", {{{"a", 1}}, {{"a", std::nullopt}, {"a", 3}}}, {{"a", 3}}},
      {"write then remove in one frame", {{{"a", 5}, {"a", std::nullopt}}}, {}},
      {"remove a key that came from the snapshot", {{{"a", 1}, {"b", 1}}, {{"b", std::nullopt}}}, {{"a", 1}}},
      {"int32 range",
       {{{"min", kMin}, {"max", kMax}, {"neg", -1}, {"zero", 0}}},
       {{"min", kMin}, {"max", kMax}, {"neg", -1}, {"zero", 0}}},
      {"keys kept byte for byte",
       {{{"Roof", 1},
         {"roof", 2},
         {"", 3},
         {"with \"quotes\", spaces\\", 4},
         {"\xc3\x9c ber \xe2\x9c\x93", 5},
         {"line\nbreak", 6}}},
       {{"Roof", 1},
        {"roof", 2},
        {"", 3},
        {"with \"quotes\", spaces\\", 4},
        {"\xc3\x9c ber \xe2\x9c\x93", 5},
        {"line\nbreak", 6}}},
  };
  // Where the frames end up before the reopen: the journal only, a snapshot taken at the end, or a
  // snapshot after every frame (the journal threshold is smaller than any record).
  struct Mode {
    const char* name;
    std::size_t compactAfterBytes;
    bool compactAtEnd;
  };
  const Mode modes[] = {
      {"journal", 1 << 20, false}, {"snapshot at end", 1 << 20, true}, {"snapshot each frame", 1, false}};

  for (const Case& c : cases) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(c.name) + " / " + mode.name);
      // Without this, keys saved by the previous mode or case would show up in the next one.
      fs::remove_all(dir_);
      // Filled from the frames themselves, so keys that were written and later removed are checked
      // for absence too. Repeated names do no harm.
      std::vector<std::string> known;
      {
        auto store = open({mode.compactAfterBytes});
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
          // The snapshot-at-end mode folds all but the last frame, so a later record edits snapshot keys.
          if (mode.compactAtEnd && i + 1 == c.frames.size()) store->compact();
          apply(*store, c.frames[i]);
          for (const Change& change : c.frames[i]) known.push_back(change.key);
        }
        // This looks at the state in memory; the same check after the reopen looks at what reached
        // the disk.
        expectValues(*store, c.expected, known);
      }
      auto reopened = open();
      expectValues(*reopened, c.expected, known);
      // Counts from 0, so an error line from an earlier case or mode also fails here.
      EXPECT_TRUE(errorsSince(0).empty());
    }
  }
}

// A refused write must throw, leave no trace of the key, and not spoil the frame it happened in:
// "kept", written before the refusals, has to be saved with that frame.
TEST_F(ProgressStoreTest, InvalidKeysAreRefusedWithoutChangingTheStore) {
  auto store = open();
  store->write("kept", 1);
  // The byte 0xff never occurs in UTF-8, 0xc3 at the end starts a two-byte character that is cut
  // off, and the last key is one byte over the limit.
  const std::string invalid[] = {"\xff\xfe", std::string("bad \xc3", 5),
                                 std::string(ProgressStore::kMaxKeyBytes + 1, 'k')};
  for (const std::string& key : invalid) {
    EXPECT_THROW(store->write(key, 7), std::invalid_argument);
    // Asking about an invalid key is allowed and answers false; it is the write that throws.
    EXPECT_FALSE(store->contains(key));
  }
  // The limit is inclusive: a key of exactly kMaxKeyBytes is accepted and survives the reopen.
  store->write(std::string(ProgressStore::kMaxKeyBytes, 'k'), 2);
  store->endFrame();
  store.reset();
  auto reopened = open();
  EXPECT_EQ(reopened->read("kept"), 1);
  EXPECT_EQ(reopened->read(std::string(ProgressStore::kMaxKeyBytes, 'k')), 2);
  EXPECT_TRUE(errorsSince(0).empty());
}

TEST_F(ProgressStoreTest, ChangesMadeDurableSurviveSigkill) {
  // Member function pointers let one body test both calls; each alone must be enough to make the
  // changes before it survive the kill.
  const std::pair<const char*, void (ProgressStore::*)()> ways[] = {{"endFrame", &ProgressStore::endFrame},
                                                                    {"flush", &ProgressStore::flush}};
  for (const auto& [name, makeDurable] : ways) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    // The init-capture copies the structured binding, since C++17 does not let a lambda capture
    // such a name directly.
    runAndKill([&, fn = makeDurable](ProgressStore& store) {
      store.write("UserMoney", 1000);
      store.endFrame();
      // A second value for a key already saved as 1000: reading 2042 afterwards proves that the
      // later change was kept, not just the first frame.
      store.write("UserMoney", 2042);
      store.write("avatar", 3);
      (store.*fn)();
    });
    auto store = open();
    EXPECT_EQ(store->read("UserMoney"), 2042);
    EXPECT_EQ(store->read("avatar"), 3);
    EXPECT_TRUE(errorsSince(0).empty());
  }
}

// The second group of writes has no endFrame(), so both outcomes are allowed, provided that the
// finished frame stays and the store can still be written and reopened without an error.
TEST_F(ProgressStoreTest, AFrameThatDidNotEndMayBeLostButNeverCorruptsTheStore) {
  runAndKill([](ProgressStore& store) {
    store.write("UserMoney", 1000);
    store.write("UnlockOffRoadMode", 1);
    store.endFrame();
    store.write("UserMoney", 1500);
    store.write("CurrentPlayer", 2);
  });
  {
    auto store = open();
    EXPECT_EQ(store->read("UnlockOffRoadMode"), 1);
    // The unfinished frame counts whole or not at all.
    const bool lost = store->read("UserMoney") == 1000 && !store->contains("CurrentPlayer");
    // Together with `lost` this rules out a mix, such as UserMoney at 1500 while CurrentPlayer is
    // absent.
    const bool kept = store->read("UserMoney") == 1500 && store->read("CurrentPlayer") == 2;
    EXPECT_TRUE(lost || kept);
    // A new frame after the recovery shows that what the kill left behind does not get in the way
    // of later records.
    store->write("OffRoadMode", 4);
    store->endFrame();
  }
  auto store = open();
  EXPECT_EQ(store->read("UnlockOffRoadMode"), 1);
  EXPECT_EQ(store->read("OffRoadMode"), 4);
  EXPECT_TRUE(errorsSince(0).empty());
}

TEST_F(ProgressStoreTest, PendingChangesAreSavedOnANormalClose) {
  // The temporary store is destroyed at the end of this statement, so the change is saved by the
  // destructor, with no endFrame() or flush(), before the next line opens the folder.
  open()->write("FlagTR", 5);
  EXPECT_EQ(open()->read("FlagTR"), 5);
}

// A first frame (which goes into the snapshot), then three one-key frames in the journal; the journal's
// header ends at headerEnd_ and record i at ends_[i]. The last key is long, so a record written after a
// torn copy of it cannot cover all of its bytes.
class JournalDamageTest : public ProgressStoreTest {
 protected:
  void SetUp() override {
    ProgressStoreTest::SetUp();
    // A fatal assertion in the base leaves just the base function, so the state has to be asked
    // for before going on.
    if (HasFatalFailure()) return;
    auto store = open();
    apply(*store, {{"start", 1}});
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      // The values follow the index: keys_[0] gets 1, keys_[1] gets 2 and keys_[2] gets 3.
      // expectedWithout() relies on the same rule.
      store->write(keys_[i], static_cast<std::int32_t>(i + 1));
      store->endFrame();
    }
    // The store is closed before the folder is saved, so good_ holds its final files and not a
    // state in mid-use.
    store.reset();
    good_ = saveFolder();
    // The header and each record start with a magic, a body length (u32, little-endian) and a checksum.
    const std::string bytes = journal();
    std::vector<std::size_t> ends;
    // Walks from one end to the next until the header and the three records are found, four ends
    // in all. The fixed part takes 12 bytes, so a header at 0 with a body of 20 bytes ends at 32,
    // where the first record starts.
    for (std::size_t at = 0; ends.size() < keys_.size() + 1; at = ends.back()) {
      // Keeps the length field inside the bytes; a journal shorter than expected fails here
      // instead of being read past its end.
      ASSERT_LE(at + 12, bytes.size());
      std::size_t length = 0;
      // The length sits at offsets 4 to 7 with the lowest byte first: 14 01 00 00 in hex gives
      // 0x14 + 0x100 = 276. The cast to unsigned char keeps bytes from 0x80 up from turning
      // negative.
      for (std::size_t i = 0; i < 4; ++i)
        length |= std::size_t{static_cast<unsigned char>(bytes[at + 4 + i])} << (8 * i);
      ends.push_back(at + 12 + length);
    }
    // The first end belongs to the header. Taking it out makes ends_[i] line up with keys_[i], and
    // record i spans ends_[i - 1], or headerEnd_ for i = 0, up to ends_[i].
    headerEnd_ = ends.front();
    ends_.assign(ends.begin() + 1, ends.end());
  }

  // The values of the frames, less the frame `lost`, plus "d".
  Values expectedWithout(std::size_t lost, bool withD) const {
    Values values = {{"start", 1}};
    // An index of keys_.size() or more matches nothing, so callers pass 3 when no frame is lost.
    // With `lost` at 2 the result is start = 1, a = 1, b = 2.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i != lost) values[keys_[i]] = static_cast<std::int32_t>(i + 1);
    }
    // 4 is the value the tests write for "d" after reopening a damaged store.
    if (withD) values["d"] = 4;
    return values;
  }

  // Returns a copy of the saved bytes, not the current file, so callers can edit the result and
  // still start from the good journal the next time.
  std::string journal() const { return good_.at(ProgressStore::kJournalName); }

  const std::vector<std::string> keys_ = {"a", "b", "c, a key longer than the record written after it"};
  // Built from keys_, which must therefore stay declared above it. "d" is listed so that its
  // absence is checked before it is written.
  const std::vector<std::string> known_ = {"start", keys_[0], keys_[1], keys_[2], "d"};
  std::size_t headerEnd_ = 0;
  std::vector<std::size_t> ends_;
  std::map<std::string, std::string> good_;
};

// Tries each length at which the last record can be torn, both as a shorter file and as a
// full-size file with zeros after the prefix. The first two records must survive each time.
TEST_F(JournalDamageTest, TornLastRecordLosesOnlyThatFrame) {
  const fs::path path = file(ProgressStore::kJournalName);
  // A stop in mid-append leaves a prefix of the record: at the end of the file, or followed by the
  // zeros of the space the journal allocates ahead.
  std::vector<std::pair<std::string, std::string>> tails;
  // Starts one byte into the last record and stops one byte short of its end. A cut exactly at
  // ends_[1] would be a clean boundary, which EveryLossIsReportedInOneLineAndRepairedOnce covers.
  for (std::size_t cut = ends_[1] + 1; cut < ends_[2]; ++cut) {
    tails.emplace_back("cut at " + std::to_string(cut), journal().substr(0, cut));
    std::string zeroed = journal();
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(cut),
              zeroed.begin() + static_cast<std::ptrdiff_t>(ends_[2]), '\0');
    // Zeros where the record already had them would leave it whole.
    if (zeroed != journal()) tails.emplace_back("prefix to " + std::to_string(cut) + ", then zeros", zeroed);
  }

  for (const auto& [name, bytes] : tails) {
    SCOPED_TRACE(name);
    restoreFolder(good_);
    TempFolder::write(path, bytes);
    const std::size_t mark = log_.lineCount();
    {
      auto store = open();
      expectValues(*store, expectedWithout(2, false), known_);
      EXPECT_EQ(errorsSince(mark).size(), 1u);
      EXPECT_TRUE(errorNames(mark, path));
      // This record is shorter than the torn one, so if the torn bytes were merely overwritten,
      // some would remain behind it and show up as damage in the next open.
      store->write("d", 4);
      store->endFrame();
    }
    // The torn bytes are gone for good: no new report, and the record written after them reads back.
    const std::size_t again = log_.lineCount();
    auto store = open();
    expectValues(*store, expectedWithout(2, true), known_);
    EXPECT_TRUE(errorsSince(again).empty());
  }
}

// Changes one byte at a time through the header, the three records and a few bytes beyond, and
// works out from the position which frame may be missing and whether a copy must be kept aside.
TEST_F(JournalDamageTest, ADamagedByteAnywhereCostsAtMostItsOwnFrame) {
  const fs::path path = file(ProgressStore::kJournalName);
  // Past the last record lies allocated space: a damaged byte there costs nothing.
  for (std::size_t at = 0; at < std::min(journal().size(), ends_.back() + 8); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at));
    restoreFolder(good_);
    std::string bytes = journal();
    // XOR with a value other than 0 changes the byte whatever it was; a 0 becomes 0x5a.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    TempFolder::write(path, bytes);
    const std::size_t mark = log_.lineCount();
    // A damaged header costs no frame: the records after it still follow the snapshot.
    const bool inHeader = at < headerEnd_;
    // Counts the records that end at or before the byte, which gives the index of the record that
    // holds it: at == ends_[0] is the first byte of the second record, so frame is 1. A byte past
    // the last record gives 3, which stands for no frame.
    std::size_t frame = 0;
    while (frame < ends_.size() && at >= ends_[frame]) ++frame;
    // The count gives 0 for a header byte, which would wrongly expect the first frame to be lost.
    if (inHeader) frame = ends_.size();
    // True for the header and for frames 0 and 1. For frame 2, the tail, 2 + 1 < 3 is false, and
    // so it is for a byte past the records.
    const bool middle = inHeader || frame + 1 < ends_.size();
    {
      auto store = open();
      expectValues(*store, expectedWithout(frame, false), known_);
      // One line is also expected when the byte lies past the records, although no value is lost
      // there.
      EXPECT_EQ(errorsSince(mark).size(), 1u);
      EXPECT_TRUE(errorNames(mark, path));
      // A damaged record in the middle is evidence worth keeping; a torn tail is just a stop.
      if (middle) {
        ASSERT_EQ(keptAside(ProgressStore::kJournalName).size(), 1u);
        EXPECT_EQ(TempFolder::read(keptAside(ProgressStore::kJournalName)[0]), bytes);
      }
      store->write("d", 4);
      store->endFrame();
    }
    // The repair that came with the next frame wrote a new journal; the copy kept aside still holds
    // the damaged bytes.
    if (middle) {
      // The copy is compared again after the store has closed, because a copy that shared its
      // storage with the live journal could have changed along with it.
      ASSERT_EQ(keptAside(ProgressStore::kJournalName).size(), 1u);
      EXPECT_TRUE(TempFolder::read(keptAside(ProgressStore::kJournalName)[0]) == bytes)
          << "the copy kept aside was changed by the repair";
    }
    const std::size_t again = log_.lineCount();
    auto store = open();
    expectValues(*store, expectedWithout(frame, true), known_);
    EXPECT_TRUE(errorsSince(again).empty());
  }
}

// Puts a record with a good checksum but content that is not allowed among the good ones. It must
// be refused with a single error, cost none of the three real frames, and not disturb the
// numbering of later frames.
TEST_F(JournalDamageTest, RecordsTheStoreWouldNeverWriteAreRefusedAndSavingGoesOn) {
  const fs::path path = file(ProgressStore::kJournalName);
  struct Forged {
    const char* name;
    // The complete record as bytes, built with forgedRecord() from a sequence number, a key and a
    // value.
    std::string record;
  };
  // Each checksums correctly; only what it says gives it away.
  const std::vector<Forged> forged = {
      {"a key that is not UTF-8", forgedRecord(3, "bad \xff key", 7)},
      {"a key cut inside a character", forgedRecord(3, std::string("x\xc3", 2), 7)},
      {"an overlong form", forgedRecord(3, "\xc0\xaf", 7)},
      {"a key past the longest", forgedRecord(3, std::string(ProgressStore::kMaxKeyBytes + 1, 'k'), 7)},
      {"sequence 0", forgedRecord(0, "x", 7)},
      {"the largest sequence", forgedRecord(std::numeric_limits<std::uint64_t>::max(), "x", 7)},
      {"a sequence past the range", forgedRecord(ProgressStore::kMaxSequence + 1, "x", 7)},
  };
  for (const Forged& f : forged) {
    SCOPED_TRACE(f.name);
    restoreFolder(good_);
    // Spliced in between the first two records.
    std::string bytes = journal();
    // At ends_[0] the forged record comes right after "a", so the records for "b" and the long key
    // have to be found beyond it.
    bytes.insert(ends_[0], f.record);
    TempFolder::write(path, bytes);
    const std::size_t mark = log_.lineCount();
    {
      auto store = open();
      // ends_.size() is 3, past the last index, so all three frames are expected.
      expectValues(*store, expectedWithout(ends_.size(), false), known_);
      EXPECT_FALSE(store->contains("x"));
      EXPECT_EQ(errorsSince(mark).size(), 1u);
      EXPECT_TRUE(errorNames(mark, path));
      // Saving goes on: frames, and a snapshot of everything.
      store->write("d", 4);
      store->endFrame();
      // A refused key or sequence number that had slipped into the state could make writing the
      // full snapshot fail.
      EXPECT_NO_THROW(store->compact());
      // Written after the compaction, so the next open has to combine the new snapshot, which
      // holds d = 4, with this journal record.
      store->write("d", 5);
      store->endFrame();
      EXPECT_FALSE(store->failing());
    }
    const std::size_t again = log_.lineCount();
    {
      auto store = open();
      Values expected = expectedWithout(ends_.size(), true);
      expected["d"] = 5;
      expectValues(*store, expected, known_);
      EXPECT_TRUE(errorsSince(again).empty());
      // And later frames are not taken for old ones.
      store->write("d", 6);
      store->endFrame();
    }
    // Had the numbering gone wrong, this frame could be skipped as already contained in the
    // snapshot, and "d" would still read 5.
    EXPECT_EQ(open()->read("d"), 6);
  }
}

// Loses whole records or the entire journal, in ways where the remaining bytes may look well
// formed. The first open must report the loss once, naming the journal, and after one more frame
// the next open must be silent.
TEST_F(JournalDamageTest, EveryLossIsReportedInOneLineAndRepairedOnce) {
  const fs::path path = file(ProgressStore::kJournalName);
  struct Loss {
    std::string name;
    // Changes the restored good folder into the damaged one; it runs once per case.
    std::function<void()> apply;
    std::vector<std::size_t> kept;  // the journal's frames that survive
  };
  std::vector<Loss> losses = {
      {"journal deleted", [&] { fs::remove(path); }, {}},
      {"journal emptied", [&] { TempFolder::write(path, ""); }, {}},
      {"journal zeroed", [&] { TempFolder::write(path, std::string(journal().size(), '\0')); }, {}},
      {"a record cut out of the middle",
       [&] {
         std::string bytes = journal();
         bytes.erase(ends_[0], ends_[1] - ends_[0]);
         // Padded back to its size, so only the missing record tells.
         bytes.append(ends_[1] - ends_[0], '\0');
         TempFolder::write(path, bytes);
       },
       {0, 2}},
      {"a FIFO in its place",
       [&] {
         fs::remove(path);
         // Opening a FIFO for reading normally blocks until a writer appears, so a store that
         // opened it like a plain file would hang this test. The journal has to be removed first,
         // since mkfifo fails on an existing name.
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       {}},
      {"a link to /dev/zero in its place",
       [&] {
         fs::remove(path);
         // Reading /dev/zero never reaches an end, so a store that read the journal until end of
         // file would not return.
         fs::create_symlink("/dev/zero", path);
       },
       {}},
      {"a folder in its place",
       [&] {
         fs::remove(path);
         fs::create_directory(path);
       },
       {}},
  };
  // Cut at each record boundary: the header, and after each record (even the last: what followed it
  // cannot be told from what was never written).
  std::vector<std::size_t> cuts = {headerEnd_};
  cuts.insert(cuts.end(), ends_.begin(), ends_.end());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // A copy for the lambda, which captures it by value because it runs after this loop has ended.
    const std::size_t cut = cuts[i];
    losses.push_back({"cut at byte " + std::to_string(cut),
                      [&, cut] { TempFolder::write(path, journal().substr(0, cut)); },
                      {}});
    // The cut at index i keeps frames 0 to i - 1: none after the header alone, and all three for i
    // = 3, where an error is still expected.
    for (std::size_t k = 0; k < i; ++k) losses.back().kept.push_back(k);
  }

  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.name);
    restoreFolder(good_);
    loss.apply();
    // The assertion inside a loss returns from its lambda alone, so the test must stop here
    // itself.
    if (HasFatalFailure()) return;
    Values expected = {{"start", 1}};
    for (std::size_t i : loss.kept) expected[keys_[i]] = static_cast<std::int32_t>(i + 1);
    const std::size_t mark = log_.lineCount();
    {
      auto store = open();
      expectValues(*store, expected, known_);
      const auto errors = errorsSince(mark);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
      // It is not enough to name the file: the line must also say that something was lost.
      EXPECT_NE(errors[0].find("lost"), std::string::npos) << errors[0];
      store->write("d", 4);
      store->endFrame();
    }
    const std::size_t again = log_.lineCount();
    auto store = open();
    expected["d"] = 4;
    expectValues(*store, expected, known_);
    // A second report would mean that the frame written in between had not repaired the journal.
    EXPECT_TRUE(errorsSince(again).empty());
  }
}

// Frames folded into a snapshot (both copies), then more frames in the journal.
class SnapshotDamageTest : public ProgressStoreTest {
 protected:
  // Leaves a = 1, b = 2, big and neg in both snapshot copies, and two journal frames that add c =
  // 3 and remove "a". The right result therefore needs a snapshot and the journal together.
  void SetUp() override {
    ProgressStoreTest::SetUp();
    if (HasFatalFailure()) return;
    auto store = open();
    apply(*store, {{"a", 1}, {"b", 2}, {"big", kMax}});
    // Read before the compaction, while the snapshot still holds just the first frame; "neg" is
    // not in it.
    first_ = TempFolder::read(file(ProgressStore::kSnapshotName));
    apply(*store, {{"neg", kMin}});
    store->compact();
    apply(*store, {{"c", 3}});
    apply(*store, {{"a", std::nullopt}});
    store.reset();
    good_ = saveFolder();
  }

  // "a" is missing because the journal removes it; if it came back, the journal had not been
  // applied over the snapshot.
  const Values expected_ = {{"b", 2}, {"big", kMax}, {"neg", kMin}, {"c", 3}};
  const std::vector<std::string> known_ = {"a", "b", "big", "neg", "c", "x"};
  std::map<std::string, std::string> good_;
  std::string first_;  // the snapshot of the first frame, older than the journal
};

// Damages the main copy and then the backup in the same ways. The other copy plus the journal must
// give all values, with one error that names the damaged file and one copy kept aside.
TEST_F(SnapshotDamageTest, EitherCopyDamagedCostsNothing) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  // Returns a damage function that owns copies of both texts, because it runs long after this
  // call.
  auto replaceText = [](const std::string& from, const std::string& to) {
    return [from, to](const fs::path& path) {
      std::string text = TempFolder::read(path);
      const auto at = text.find(from);
      // If the snapshot were ever written with other spacing, the edit would change nothing; this
      // makes such a case fail with the text that was not found.
      ASSERT_NE(at, std::string::npos) << from;
      TempFolder::write(path, text.replace(at, from.size(), to));
    };
  };
  // Forged with a good checksum, so only the checks of what it says can catch them.
  auto forged = [](const std::string& content) {
    // Parsing first and passing the result to checksummedSnapshot() gives a file whose checksum
    // fits the bad content.
    return [content](const fs::path& path) {
      TempFolder::write(path, checksummedSnapshot(nlohmann::json::parse(content)));
    };
  };
  // Puts the entries into an otherwise complete snapshot, so the value under test is its one
  // fault. 2147483648 is one above the int32 maximum, and -2147483649 one below the minimum.
  auto handWritten = [forged](const std::string& values) {
    return forged("{\"format\": 1, \"sequence\": 99, \"values\": {" + values + "}}");
  };
  // 100000 nested arrays: a reader that called itself once per level could run out of stack here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<Damage> damages = {
      {"garbage bytes",
       [](const fs::path& p) { TempFolder::write(p, std::string("\x13\x00\xff garbage \x80{", 13)); }},
      {"truncated",
       [](const fs::path& p) {
         TempFolder::write(p, TempFolder::read(p).substr(0, TempFolder::read(p).size() / 2));
       }},
      {"empty", [](const fs::path& p) { TempFolder::write(p, ""); }},
      {"a value edited under its checksum", replaceText("\"b\": 2", "\"b\": 7")},
      {"a JSON array", [](const fs::path& p) { TempFolder::write(p, "[1, 2, 3]"); }},
      {"no values object",
       [](const fs::path& p) { TempFolder::write(p, "{\"format\": 1, \"values\": [1]}"); }},
      {"unknown format",
       [](const fs::path& p) { TempFolder::write(p, R"({"format": 2, "values": {"b": 2}})"); }},
      {"value above int32", handWritten("\"b\": 2147483648")},
      {"value below int32", handWritten("\"b\": -2147483649")},
      {"fractional value", handWritten("\"b\": 2.5")},
      {"value as text", handWritten("\"b\": \"2\"")},
      {"null value", handWritten("\"b\": null")},
      {"no checksum",
       [](const fs::path& p) {
         TempFolder::write(p, R"({"format": 1, "sequence": 99, "values": {"b": 2}})");
       }},
      {"nested far too deep",
       [deep](const fs::path& p) {
         TempFolder::write(p, R"({"format": 1, "sequence": 99, "values": {"b": )" + deep + "}}");
       }},
      {"nested too deep as a whole", [deep](const fs::path& p) { TempFolder::write(p, deep); }},
      {"the largest sequence", forged(R"({"format": 1, "sequence": 18446744073709551615, "values": {}})")},
      {"a sequence past the range",
       forged(R"({"format": 1, "sequence": )" + std::to_string(ProgressStore::kMaxSequence + 1) +
              R"(, "values": {}})")},
      {"sequence 0", forged(R"({"format": 1, "sequence": 0, "values": {}})")},
      {"no sequence", forged(R"({"format": 1, "values": {"b": 2}})")},
      {"no format", forged(R"({"sequence": 99, "values": {"b": 2}})")},
      {"an entry the store never writes",
       forged(R"({"format": 1, "sequence": 99, "values": {}, "more": 1})")},
      {"a FIFO in its place",
       [](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
       }},
      {"a link to /dev/zero in its place",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink("/dev/zero", p);
       }},
      {"unreadable (a folder in its place)",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const char* name : {ProgressStore::kSnapshotName, ProgressStore::kBackupName}) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(name) + ": " + damage.name);
      restoreFolder(good_);
      const fs::path path = file(name);
      damage.apply(path);
      if (HasFatalFailure()) return;
      // False for the FIFO, the folder and the link, since is_regular_file follows the link to a
      // device. Their content is never read below, as reading the FIFO or /dev/zero might not end.
      const bool isFile = fs::is_regular_file(path);
      const std::string damaged = isFile ? TempFolder::read(path) : "";
      const std::size_t mark = log_.lineCount();
      {
        auto store = open();
        expectValues(*store, expected_, known_);
        ASSERT_EQ(errorsSince(mark).size(), 1u);
        EXPECT_TRUE(errorNames(mark, path)) << errorsSince(mark)[0];
        ASSERT_EQ(keptAside(name).size(), 1u);
        if (isFile) {
          // The copy must hold the damaged bytes exactly, not a repaired form of them.
          EXPECT_EQ(TempFolder::read(keptAside(name)[0]), damaged);
        }
        store->write("x", 9);
        store->endFrame();
      }
      const std::size_t again = log_.lineCount();
      auto store = open();
      Values after = expected_;
      after["x"] = 9;
      expectValues(*store, after, known_);
      EXPECT_TRUE(errorsSince(again).empty());
      // Still one copy after the repair and a second open: damage that is already kept must not be
      // kept again.
      ASSERT_EQ(keptAside(name).size(), 1u);
      if (isFile) {
        EXPECT_EQ(TempFolder::read(keptAside(name)[0]), damaged);
      }
    }
  }
}

// With no usable snapshot, the journal's two frames are all there is: c = 3, and the removal of
// "a", which has nothing left to act on.
TEST_F(SnapshotDamageTest, BothCopiesDamagedKeepWhatTheJournalHolds) {
  TempFolder::write(file(ProgressStore::kSnapshotName), "garbage");
  TempFolder::write(file(ProgressStore::kBackupName), "{");
  auto store = open();
  expectValues(*store, {{"c", 3}}, known_);
  EXPECT_TRUE(errorNames(0, file(ProgressStore::kSnapshotName)));
  EXPECT_TRUE(errorNames(0, file(ProgressStore::kBackupName)));
}

// Opens the damaged folder twice without a change. Since nothing is repaired, the second open
// meets the same damage and must not make a second copy of it.
TEST_F(SnapshotDamageTest, OpeningADamagedStoreRewritesNothingUntilAChange) {
  TempFolder::write(file(ProgressStore::kSnapshotName), "garbage");
  const auto before = saveFolder();
  for (int run = 0; run < 2; ++run) {
    auto store = open();
    expectValues(*store, expected_, known_);
    // With no changes pending, neither call may trigger the repair; nor may the close at the end
    // of the loop body.
    store->endFrame();
    store->flush();
  }
  auto after = saveFolder();
  // The damaged file was given a second name once, and every file of the store is as it was.
  ASSERT_EQ(keptAside(ProgressStore::kSnapshotName).size(), 1u);
  after.erase(keptAside(ProgressStore::kSnapshotName)[0].filename().string());
  EXPECT_EQ(after, before);
}

TEST_F(SnapshotDamageTest, ASnapshotOlderThanItsJournalIsALossReportedOnce) {
  // Both copies put back to the first frame's: the frames folded into the later snapshot are gone.
  TempFolder::write(file(ProgressStore::kSnapshotName), first_);
  // The backup has to go back too, or the store could take the newer state from it and there would
  // be no loss to report.
  TempFolder::write(file(ProgressStore::kBackupName), first_);
  {
    auto store = open();
    // The journal's own frames still count.
    expectValues(*store, {{"b", 2}, {"big", kMax}, {"c", 3}}, known_);
    const auto errors = errorsSince(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file(ProgressStore::kJournalName).string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("lost"), std::string::npos) << errors[0];
    // The first change after the loss brings the repair, so the next open finds a folder that fits
    // together again.
    apply(*store, {{"x", 9}});
  }
  const std::size_t again = log_.lineCount();
  expectValues(*open(), {{"b", 2}, {"big", kMax}, {"c", 3}, {"x", 9}}, known_);
  EXPECT_TRUE(errorsSince(again).empty());
}

// The values would be readable as JSON, but without a checksum they are not used. The file is
// reported and kept aside, and the store starts out without them.
TEST_F(ProgressStoreTest, ASnapshotWithoutChecksumIsRefused) {
  fs::create_directories(dir_);
  TempFolder::write(file(ProgressStore::kSnapshotName),
                    R"({"values": {"UserMoney": 500, "UnlockSnowMode": 5}})");
  {
    auto store = open();
    EXPECT_FALSE(store->contains("UserMoney"));
    ASSERT_EQ(errorsSince(0).size(), 1u);
    EXPECT_TRUE(errorNames(0, file(ProgressStore::kSnapshotName)));
    EXPECT_EQ(keptAside(ProgressStore::kSnapshotName).size(), 1u);
    store->write("UserMoney", 400);
    store->endFrame();
  }
  const std::size_t again = log_.lineCount();
  auto store = open();
  EXPECT_EQ(store->read("UserMoney"), 400);
  // Shows that the refused values do not come back once the store has written a snapshot of its
  // own.
  EXPECT_FALSE(store->contains("UnlockSnowMode"));
  EXPECT_TRUE(errorsSince(again).empty());
}

// Compares the store with a plain map over 8 sessions of 40 frames of generated changes, with a
// threshold small enough for compactions to happen along the way.
TEST_F(ProgressStoreTest, CompactionKeepsEverythingAcrossReopens) {
  const ProgressStoreOptions options{256};
  Values model;
  std::vector<std::string> known;
  for (int k = 0; k < 12; ++k) known.push_back("key" + std::to_string(k));
  // A fixed seed makes each run produce the same changes, so a failure can be repeated.
  std::uint32_t random = 12345;
  // Unsigned arithmetic wraps at 2^32 by definition, which the generator needs. The first draw is
  // 3554416254.
  auto next = [&random] { return random = random * 1103515245u + 12345u; };
  for (int session = 0; session < 8; ++session) {
    auto store = open(options);
    // At the start of a session this checks what the previous one left on disk; in the first
    // session the model is empty.
    expectValues(*store, model, known);
    for (int frame = 0; frame < 40; ++frame) {
      // Gives 0, 1 or 2 changes, so frames without any occur too: 3554416254 % 3 is 0, so the very
      // first frame is empty.
      for (std::uint32_t n = next() % 3; n > 0; --n) {
        const std::string& key = known[next() % known.size()];
        if (next() % 4 == 0) {
          store->remove(key);
          model.erase(key);
        } else {
          const auto value = static_cast<std::int32_t>(next());
          store->write(key, value);
          model[key] = value;
        }
      }
      store->endFrame();
      std::error_code absent;
      // The journal need not exist yet after a frame without changes; the error code turns that
      // into a skipped check.
      const auto size = fs::file_size(file(ProgressStore::kJournalName), absent);
      if (!absent) {
        // Measured after each frame on the whole file, so space allocated ahead counts towards the
        // 256 bytes as well.
        EXPECT_LE(size, options.compactAfterBytes);
      }
    }
  }
  EXPECT_TRUE(fs::exists(file(ProgressStore::kSnapshotName)));
  EXPECT_TRUE(fs::exists(file(ProgressStore::kBackupName)));
  expectValues(*open(), model, known);
  EXPECT_TRUE(errorsSince(0).empty());
}

// Finishes a compaction, then puts older files back to build the folder that a stop at a given
// step would leave. The values must be the same as after a full compaction, with no error logged.
TEST_F(ProgressStoreTest, ACompactionStoppedHalfwayLosesNothing) {
  struct Stop {
    const char* name;
    // Turns the folder after a finished compaction into what a stop at some step of it leaves.
    std::function<void(const std::map<std::string, std::string>& before)> leave;
  };
  const std::vector<Stop> stops = {
      {"after the backup copy, before the main copy",
       [this](const auto& before) {
         // The backup keeps the new state while the main copy and the journal are the old ones, so
         // the two copies disagree without either being damaged.
         TempFolder::write(file(ProgressStore::kSnapshotName), before.at(ProgressStore::kSnapshotName));
         TempFolder::write(file(ProgressStore::kJournalName), before.at(ProgressStore::kJournalName));
       }},
      {"before the journal was emptied",
       [this](const auto& before) {
         // Both copies already contain the journal's frames, so its records are old news and must
         // be neither reported nor harmful.
         TempFolder::write(file(ProgressStore::kJournalName), before.at(ProgressStore::kJournalName));
       }},
      {"while writing a temporary copy",
       [this](const auto& before) {
         // An unfinished temporary file must be neither read as a snapshot nor in the way of a
         // later one.
         TempFolder::write(file(std::string(ProgressStore::kSnapshotName) + ".tmp"), "{\"values\": {\"a");
         TempFolder::write(file(ProgressStore::kJournalName), before.at(ProgressStore::kJournalName));
       }},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    fs::remove_all(dir_);
    std::map<std::string, std::string> before;
    {
      auto store = open();
      apply(*store, {{"a", 1}, {"b", 2}});
      store->compact();
      apply(*store, {{"a", 5}});
      apply(*store, {{"b", std::nullopt}, {"c", 3}});
      // Saved between the last frame and the compaction: the snapshot holds a = 1 and b = 2, while
      // the journal holds a = 5, the removal of "b" and c = 3.
      before = saveFolder();
      store->compact();
    }
    // Runs after the store has closed, so that its close cannot write over the files put in place
    // here.
    stop.leave(before);
    {
      auto store = open();
      // "b" must stay gone although the older snapshot contains it, and "d" is listed because it
      // is not written until the next line.
      expectValues(*store, {{"a", 5}, {"c", 3}}, {"a", "b", "c", "d"});
      apply(*store, {{"a", 6}, {"d", 4}});
    }
    auto store = open();
    expectValues(*store, {{"a", 6}, {"c", 3}, {"d", 4}}, {"a", "b", "c", "d"});
    EXPECT_TRUE(errorsSince(0).empty());
  }
}

TEST_F(ProgressStoreTest, NothingIsCreatedUntilSomethingChanges) {
  // Two levels that do not exist, so the test also covers a missing parent folder.
  dir_ = root_ / "not" / "yet";
  {
    auto store = open();
    EXPECT_EQ(store->read("GamePlayFirstTime"), 0);
    // Removing an absent key is no change, so the calls after it have nothing to save.
    store->remove("checkp");
    store->endFrame();
    store->flush();
    store->compact();
  }
  // Checked after the close, so the destructor must not create anything either.
  EXPECT_FALSE(fs::exists(root_ / "not"));
  {
    auto store = open();
    store->write("GamePlayFirstTime", 1);
    store->endFrame();
  }
  EXPECT_EQ(open()->read("GamePlayFirstTime"), 1);
}

// Compares the journal's bytes while the store is still open: empty frames must add no record,
// however many of them follow.
TEST_F(ProgressStoreTest, FramesWithoutChangesLeaveTheJournalAlone) {
  auto store = open();
  store->write("CurrentPlayer", 0);
  store->endFrame();
  const std::string before = TempFolder::read(file(ProgressStore::kJournalName));
  for (int frame = 0; frame < 3; ++frame) store->endFrame();
  EXPECT_EQ(TempFolder::read(file(ProgressStore::kJournalName)), before);
}

TEST_F(ProgressStoreTest, AFailingDiskIsReportedOnceAndRetriedUntilItWorks) {
  // A plain file where the folder's parent should be: nothing can be created until it goes.
  const fs::path blocker = root_ / "blocked";
  TempFolder::write(blocker, "not a folder");
  dir_ = blocker / "save";
  {
    auto store = open();
    store->write("UserMoney", 100);
    store->endFrame();
    // endFrame() does not throw when saving fails; the state is visible through failing().
    EXPECT_TRUE(store->failing());
    store->write("Roof", 2);
    store->endFrame();
    // Two frames have failed by now, but the log gets one line for the whole outage, not one per
    // attempt.
    EXPECT_EQ(errorsSince(0).size(), 1u);
    // Values in memory stay readable while nothing can be saved.
    EXPECT_EQ(store->read("UserMoney"), 100);

    fs::remove(blocker);
    store->write("avatar", 1);
    // The first attempt after the obstacle is gone must save the earlier frames too, not just
    // "avatar"; the reopen below checks all three keys.
    store->endFrame();
    EXPECT_FALSE(store->failing());
  }
  auto store = open();
  EXPECT_EQ(store->read("UserMoney"), 100);
  EXPECT_EQ(store->read("Roof"), 2);
  EXPECT_EQ(store->read("avatar"), 1);
}

}  // namespace
}  // namespace engine
