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
    while (queue.drain() > 0) {
    }
    return run;
  }

  testsupport::TempFolder temp{"consent"};
  const std::filesystem::path folder = temp / "save";
  testing::FakeMainQueue queue;
};

struct OutcomeCase {
  const char* name;
  ConsentOutcome outcome;
  bool updateFails;
  bool formFails;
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
  const char* damaged[] = {"{", "[]", "{\"consent\": 5}", "{\"consent\": \"maybe\"}", "\x01\x02garbage", ""};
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

TEST_F(LocalConsentModuleTest, WindowFormEndsWhenThePlayerChooses) {
  LocalConsentModule module(folder, queue.poster(), ConsentOutcome::Deny);
  std::function<void(bool)> answer;
  module.setFormPresenter([&](std::function<void(bool)> a) { answer = std::move(a); });
  int dismissed = 0;
  module.update(RequestParameters{}, [](std::optional<FormError>) {});
  queue.drain();
  module.loadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
    ++dismissed;
    EXPECT_FALSE(e);
  });
  queue.drain();
  ASSERT_TRUE(answer) << "the form went to the window";
  EXPECT_EQ(dismissed, 0) << "the form step ends only when the player has chosen";
  answer(true);
  EXPECT_EQ(dismissed, 0) << "never inline";
  queue.drain();
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(module.canRequestAds()) << "the player's choice wins over the headless outcome";
}

TEST_F(LocalConsentModuleTest, AnythingButAGoodRegularFileIsNoAnswerAndAnErrorLineNamingIt) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    bool answerKept;  // the next answer can replace it
  };
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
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
    if (HasFatalFailure()) return;
    std::vector<std::string> errors;
    LocalConsentModule module(folder, queue.poster(), ConsentOutcome::Ok, {},
                              [&](std::string_view line) { errors.emplace_back(line); });
    EXPECT_FALSE(module.consentGathered());
    // The game goes on: the form is asked for, as on a first run.
    const Run run = gather(module);
    EXPECT_FALSE(run.updateError);
    EXPECT_EQ(module.formsShown(), 1);
    ASSERT_FALSE(errors.empty());
    for (const std::string& line : errors) EXPECT_NE(line.find(path.string()), std::string::npos) << line;
    EXPECT_EQ(LocalConsentModule(folder, queue.poster()).consentGathered(), c.answerKept);
  }
}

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
