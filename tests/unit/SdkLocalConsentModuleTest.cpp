/*
 * Runs the local consent module through its whole life on a temporary save folder: update, form,
 * the player's taps, the record on disk and a second module that starts from that record.
 * Callbacks travel through a fake main queue, so a test can tell an inline answer from a queued
 * one by looking before and after it drains. A later start of the game is played by building
 * another module on the same folder. With no player at the screen the configured outcome answers
 * the form; with one, the form stays up until it is answered.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SdkFakeMainQueue.h"
#include "sdk/local/consent/LocalConsentModule.h"
#include "tests/support/TempFolder.h"

namespace sdk::consent {
namespace {

// A fresh save folder per test.
class LocalConsentModuleTest : public ::testing::Test {
 protected:
  struct Run {
    int updateCalls = 0;
    std::optional<FormError> updateError;
    int formCalls = 0;
    std::optional<FormError> formError;
  };

  // The boot scene's consent steps: update, then the form if the update succeeded.
  Run gather(LocalConsentModule& module) {
    // Both callbacks write to this local by reference, so they must have run before it is
    // returned; the drain loop below sees to that. That makes gather fit for runs in which no form
    // is left waiting for a player.
    Run run;
    module.update(RequestParameters{}, [&](std::optional<FormError> e) {
      ++run.updateCalls;
      run.updateError = e;
      if (e) return;
      module.loadAndShowConsentFormIfRequired([&](std::optional<FormError> f) {
        ++run.formCalls;
        run.formError = f;
      });
    });
    EXPECT_EQ(run.updateCalls, 0) << "the update answered inline";
    // One drain runs just what was queued before it. The update's callback asks for the form
    // during a drain, so work queued by that request needs a further round, and the loop stops at
    // the first round that ran nothing.
    while (queue.drain() > 0) {
    }
    return run;
  }

  // Members are built in this order and folder is made from temp, so temp has to come first. The
  // queue outlives the modules, which are locals of the tests and hold a poster that points back
  // to it.
  testsupport::TempFolder temp{"consent"};
  const std::filesystem::path folder = temp / "save";
  testing::FakeMainQueue queue;
};

struct OutcomeCase {
  const char* name;
  ConsentOutcome outcome;
  bool updateFails;
  bool formFails;
  // Kept apart from remembered because a refusal is an answer too: for Deny this is false while
  // remembered is true.
  bool canRequestAds;
  bool remembered;  // the answer is on file for the next run
};

class LocalConsentModuleOutcome : public LocalConsentModuleTest,
                                  public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LocalConsentModuleOutcome, FirstRunAnswersAsConfigured) {
  const OutcomeCase& c = GetParam();
  LocalConsentModule module(folder, queue.poster(), c.outcome);
  const Run run = gather(module);
  EXPECT_EQ(run.updateCalls, 1);
  EXPECT_EQ(run.updateError.has_value(), c.updateFails);
  EXPECT_EQ(run.formCalls, c.updateFails ? 0 : 1);
  EXPECT_EQ(run.formError.has_value(), c.formFails);
  EXPECT_EQ(module.canRequestAds(), c.canRequestAds);

  // This module is set to Ok, so a false from canRequestAds before its first update comes from the
  // file after Deny, and from having no answer yet after Error or FormError.
  LocalConsentModule nextRun(folder, queue.poster(), ConsentOutcome::Ok);
  EXPECT_EQ(nextRun.consentGathered(), c.remembered);
  EXPECT_EQ(nextRun.canRequestAds(), c.canRequestAds) << "known before the first update";
  const Run second = gather(nextRun);
  EXPECT_EQ(nextRun.formsShown(), c.remembered ? 0 : 1) << "a remembered answer needs no form";
  EXPECT_FALSE(second.formError);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, LocalConsentModuleOutcome,
    ::testing::Values(OutcomeCase{"Ok", ConsentOutcome::Ok, false, false, true, true},
                      OutcomeCase{"Deny", ConsentOutcome::Deny, false, false, false, true},
                      OutcomeCase{"Error", ConsentOutcome::Error, true, false, false, false},
                      OutcomeCase{"FormError", ConsentOutcome::FormError, false, true, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LocalConsentModuleTest, DamagedFileMeansUnknownAndIsReplacedByTheNextAnswer) {
  // The entries break at different depths: cut-off JSON, a wrong root type, a wrong type or
  // unknown word for the answer, then a purposes list that is too short or holds a number. Those
  // last two say "granted" and still must not count, so a record is taken whole or not at all.
  const char* damaged[] = {"{",
                           "[]",
                           "{\"consent\": 5}",
                           "{\"consent\": \"maybe\"}",
                           "{\"consent\": \"granted\", \"purposes\": [true]}",
                           "{\"consent\": \"granted\", \"purposes\": [true, 1, false]}",
                           "\x01\x02garbage",
                           ""};
  for (const char* content : damaged) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / LocalConsentModule::kFileName, std::ios::binary) << content;
    LocalConsentModule module(folder, queue.poster(), ConsentOutcome::Deny);
    EXPECT_FALSE(module.consentGathered()) << content;
    const Run run = gather(module);
    EXPECT_FALSE(run.updateError) << content;
    EXPECT_EQ(module.formsShown(), 1) << content;
    EXPECT_TRUE(LocalConsentModule(folder, queue.poster()).consentGathered()) << content;
  }
}

TEST_F(LocalConsentModuleTest, RemembersTheLastRequestParameters) {
  LocalConsentModule module(folder, queue.poster());
  EXPECT_FALSE(module.lastRequestParameters());
  // The queue is not drained and the callback is empty: the parameters have to be on record by the
  // time update returns, and an empty callback must be accepted.
  module.update(RequestParameters{true}, {});
  ASSERT_TRUE(module.lastRequestParameters());
  EXPECT_TRUE(module.lastRequestParameters()->tagForUnderAgeOfConsent);
  module.update(RequestParameters{false}, {});
  EXPECT_FALSE(module.lastRequestParameters()->tagForUnderAgeOfConsent);
}

TEST_F(LocalConsentModuleTest, FormBeforeAnUpdateFails) {
  LocalConsentModule module(folder, queue.poster());
  std::optional<FormError> error;
  module.loadAndShowConsentFormIfRequired([&](std::optional<FormError> e) { error = e; });
  queue.drain();
  EXPECT_TRUE(error);
  EXPECT_EQ(module.formsShown(), 0);
}

// What a player taps on the form, by control index: on the choice 0 Consent, 1 Do not consent,
// 2 Manage options; on the options page 0 to 2 the purposes' switches, 3 Save.
struct PlayerCase {
  const char* name;
  // An index means what the current page makes of it: in {2, 0, 2, 3} the first 2 opens the
  // options page, 0 and the second 2 turn on switches, and 3 saves, which leaves the purposes
  // {true, false, true}.
  std::vector<std::size_t> taps;
  bool canRequestAds;
  LocalConsentModule::Purposes purposes;
};

class LocalConsentModulePlayer : public LocalConsentModuleTest,
                                 public ::testing::WithParamInterface<PlayerCase> {};

// Both boot components ask while the one form is up; the player's answer ends both steps, never
// inline, and is what the next start finds on record.
TEST_P(LocalConsentModulePlayer, OneFormAnswersEveryoneWaitingAndIsKept) {
  const PlayerCase& c = GetParam();
  // Deny is what the module would answer by itself, so a granted result can only come from the
  // taps.
  LocalConsentModule module(folder, queue.poster(), ConsentOutcome::Deny);
  module.setPlayerAtScreen([] { return true; });
  int dismissed = 0;
  module.update(RequestParameters{}, {});
  queue.drain();
  for (int i = 0; i < 2; ++i) {
    module.loadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
      ++dismissed;
      EXPECT_FALSE(e);
    });
  }
  queue.drain();
  ASSERT_TRUE(module.form());
  EXPECT_EQ(module.formsShown(), 1);
  for (std::size_t tap : c.taps) {
    EXPECT_EQ(dismissed, 0) << "the form step ends only when the player answers";
    ASSERT_TRUE(module.form());
    ASSERT_TRUE(module.tapForm(tap)) << "control " << tap;
  }
  // The last tap closes the form at once but merely queues the two callbacks, hence 0 before the
  // drain and 2 after it.
  EXPECT_FALSE(module.form()) << "the answer closes the form";
  EXPECT_EQ(dismissed, 0) << "never inline";
  queue.drain();
  EXPECT_EQ(dismissed, 2);
  EXPECT_EQ(module.canRequestAds(), c.canRequestAds) << "the player's choice wins over the headless outcome";
  EXPECT_EQ(module.purposes(), c.purposes);

  LocalConsentModule nextRun(folder, queue.poster(), ConsentOutcome::Deny);
  nextRun.setPlayerAtScreen([] { return true; });
  EXPECT_EQ(nextRun.canRequestAds(), c.canRequestAds);
  EXPECT_EQ(nextRun.purposes(), c.purposes);
  gather(nextRun);
  EXPECT_EQ(nextRun.formsShown(), 0) << "no form on a later start";
}

// Ads depend on which purposes are on, not on having saved: with purpose 1 alone they stay
// refused, with 0 and 2 they are allowed, and a switch tapped twice is off again.
INSTANTIATE_TEST_SUITE_P(
    Answers, LocalConsentModulePlayer,
    ::testing::Values(PlayerCase{"Consent", {0}, true, {true, true, true}},
                      PlayerCase{"DoNotConsent", {1}, false, {false, false, false}},
                      PlayerCase{"ManageStorageAndMeasurement", {2, 0, 2, 3}, true, {true, false, true}},
                      PlayerCase{"ManageNothing", {2, 3}, false, {false, false, false}},
                      PlayerCase{"ManageOnlyChosenAds", {2, 1, 3}, false, {false, true, false}},
                      PlayerCase{"ManageSwitchedTwice", {2, 0, 0, 3}, false, {false, false, false}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LocalConsentModuleTest, TheFormOnlyTakesItsOwnControlsAndGoesBackFromTheOptionsOnly) {
  LocalConsentModule module(folder, queue.poster());
  EXPECT_FALSE(module.tapForm(0)) << "no form up";
  module.setPlayerAtScreen([] { return true; });
  module.update(RequestParameters{}, {});
  queue.drain();
  module.loadAndShowConsentFormIfRequired({});
  ASSERT_TRUE(module.form());
  EXPECT_EQ(module.form()->page, ConsentForm::Page::Choice);
  EXPECT_EQ(module.form()->controls.size(), 3u);
  // The choice has controls 0 to 2, so 3 is the first index past them. On the options page that
  // first index is kPurposes + 1, since Save sits at kPurposes.
  EXPECT_FALSE(module.tapForm(3));
  EXPECT_FALSE(module.backOnForm()) << "the choice must be answered";
  ASSERT_TRUE(module.tapForm(2));
  const auto options = module.form();
  ASSERT_EQ(options->page, ConsentForm::Page::Options);
  ASSERT_EQ(options->controls.size(), LocalConsentModule::kPurposes + 1);
  for (std::size_t i = 0; i < LocalConsentModule::kPurposes; ++i) {
    EXPECT_EQ(options->controls[i].kind, ConsentForm::Control::Kind::Switch);
    EXPECT_FALSE(options->controls[i].on) << "nothing is chosen for the player";
  }
  EXPECT_FALSE(module.tapForm(LocalConsentModule::kPurposes + 1));
  // Switch 1 is turned on and left unsaved: going back returns to the choice without an answer,
  // yet opening the options again finds the switch still on.
  ASSERT_TRUE(module.tapForm(1));
  EXPECT_TRUE(module.backOnForm());
  EXPECT_EQ(module.form()->page, ConsentForm::Page::Choice);
  EXPECT_FALSE(module.consentGathered()) << "going back answers nothing";
  ASSERT_TRUE(module.tapForm(2));
  EXPECT_TRUE(module.form()->controls[1].on) << "the switches stay as set while the form is up";
}

// The way back to the choice: offered only in a consent region once the information is updated; it
// shows the form with the purposes on record, and a new answer replaces the old one.
TEST_F(LocalConsentModuleTest, PrivacyOptionsReopenTheChoiceWhereTheRegionAsksForThem) {
  LocalConsentModule module(folder, queue.poster());
  module.storeAnswer(true);
  module.setConsentRegion(true);
  EXPECT_FALSE(module.privacyOptionsRequired()) << "unknown before an update";
  std::optional<FormError> error;
  module.showPrivacyOptionsForm([&](std::optional<FormError> e) { error = e; });
  queue.drain();
  EXPECT_TRUE(error);
  gather(module);
  EXPECT_TRUE(module.privacyOptionsRequired());
  // The region counts at the moment of the question: changing it flips the result with no further
  // update.
  module.setConsentRegion(false);
  EXPECT_FALSE(module.privacyOptionsRequired());
  module.setConsentRegion(true);

  // With nobody at the screen there is nothing to show: the step ends, the answer stays.
  int closed = 0;
  module.showPrivacyOptionsForm([&](std::optional<FormError> e) {
    ++closed;
    EXPECT_FALSE(e);
  });
  queue.drain();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(module.form());

  module.setPlayerAtScreen([] { return true; });
  module.showPrivacyOptionsForm([&](std::optional<FormError> e) {
    ++closed;
    EXPECT_FALSE(e);
  });
  queue.drain();
  ASSERT_TRUE(module.form());
  ASSERT_TRUE(module.tapForm(2));
  for (std::size_t i = 0; i < LocalConsentModule::kPurposes; ++i) EXPECT_TRUE(module.form()->controls[i].on);
  // The 2 above opened the options with every purpose on. 0 now turns the first one off, leaving
  // {false, true, true}, and kPurposes is the Save control; losing the first purpose is enough to
  // refuse ads.
  ASSERT_TRUE(module.tapForm(0));
  ASSERT_TRUE(module.tapForm(LocalConsentModule::kPurposes));
  queue.drain();
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(module.canRequestAds());
  EXPECT_FALSE(LocalConsentModule(folder, queue.poster()).canRequestAds()) << "the new answer is kept";
}

// A record written before the options page holds the answer alone; it still counts, every purpose as
// the answer says.
TEST_F(LocalConsentModuleTest, ARecordWithoutPurposesStillCounts) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / LocalConsentModule::kFileName) << R"({"version": 1, "consent": "granted"})";
  LocalConsentModule module(folder, queue.poster());
  EXPECT_TRUE(module.canRequestAds());
  // The extra parentheses keep the commas inside the braces from being read as separators between
  // macro arguments.
  EXPECT_EQ(module.purposes(), (LocalConsentModule::Purposes{true, true, true}));
}

TEST_F(LocalConsentModuleTest, AnythingButAGoodRegularFileIsNoAnswerAndAnErrorLineNamingIt) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    // False for the folder alone: it has something inside, so a file can't be renamed over it, nor
    // can a plain remove clear the way.
    bool answerKept;  // the next answer can replace it
  };
  // Well-formed brackets 100000 deep; a parser that recurses once per level could run out of stack
  // on them.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a module
  // that simply opened the path and read to the end would hang here rather than fail.
  const std::vector<Case> cases = {
      {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, true},
      {"a link to /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, true},
      {"a folder", [](const auto& p) { std::filesystem::create_directories(p / "inside"); }, false},
      {"JSON nested far too deep",
       [deep](const auto& p) { std::ofstream(p) << "{\"consent\": " << deep << "}"; }, true},
      {"an answer the module never writes", [](const auto& p) { std::ofstream(p) << "{\"consent\": 5}"; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = folder / LocalConsentModule::kFileName;
    c.make(path);
    // An ASSERT inside a make lambda leaves just that lambda, so its failure has to be picked up
    // here.
    if (HasFatalFailure()) return;
    std::vector<std::string> errors;
    LocalConsentModule module(folder, queue.poster(), ConsentOutcome::Ok, {},
                              [&](std::string_view line) { errors.emplace_back(line); });
    EXPECT_FALSE(module.consentGathered());
    // The game goes on: the form is asked for, as on a first run.
    const Run run = gather(module);
    EXPECT_FALSE(run.updateError);
    EXPECT_EQ(module.formsShown(), 1);
    // Without this the loop below would pass with no line to look at.
    ASSERT_FALSE(errors.empty());
    for (const std::string& line : errors) EXPECT_NE(line.find(path.string()), std::string::npos) << line;
    EXPECT_EQ(LocalConsentModule(folder, queue.poster()).consentGathered(), c.answerKept);
  }
}

// Names are matched by exact case. The round trip covers the outcomes listed here, so a new one
// has to be added to the list by hand.
TEST_F(LocalConsentModuleTest, ReadsOutcomeNames) {
  EXPECT_EQ(consentOutcomeFromString("form-error"), ConsentOutcome::FormError);
  EXPECT_EQ(consentOutcomeFromString("deny"), ConsentOutcome::Deny);
  EXPECT_FALSE(consentOutcomeFromString("Deny"));
  for (auto outcome :
       {ConsentOutcome::Ok, ConsentOutcome::Deny, ConsentOutcome::Error, ConsentOutcome::FormError}) {
    EXPECT_EQ(consentOutcomeFromString(toString(outcome)), outcome);
  }
}

}  // namespace
}  // namespace sdk::consent
