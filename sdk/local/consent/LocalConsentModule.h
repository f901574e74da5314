#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/NameTable.h"
#include "sdk/SdkHandOff.h"
#include "sdk/consent/ConsentModule.h"

namespace sdk::consent {

// How the local module answers: ok (consent gathered, ads may be requested), deny (gathered, ads may
// not be requested), error (the update fails), form-error (the form step fails).
enum class ConsentOutcome { Ok, Deny, Error, FormError };

inline constexpr base::NameTable<ConsentOutcome, 4> kConsentOutcomeNames{{{
    {ConsentOutcome::Ok, "ok"},
    {ConsentOutcome::Deny, "deny"},
    {ConsentOutcome::Error, "error"},
    {ConsentOutcome::FormError, "form-error"},
}}};

inline std::string_view toString(ConsentOutcome outcome) {
  return kConsentOutcomeNames.word(outcome);
}
inline std::optional<ConsentOutcome> consentOutcomeFromString(std::string_view name) {
  return kConsentOutcomeNames.parse(name);
}

// The consent form as the player sees it. There is one form at a time, whoever asked for it: the
// first page offers the choice, the second the purposes one by one.
struct ConsentForm {
  enum class Page { Choice, Options };
  struct Control {
    enum class Kind { Button, Switch };
    Kind kind = Kind::Button;
    std::string text;
    bool on = false;       // a switch's state
    bool primary = false;  // the button that stands out as the way on
  };
  Page page = Page::Choice;
  std::string title;
  std::string text;
  std::vector<Control> controls;
};

// A consent module that keeps the player's answer in a small file beside the save. The first run has
// no answer yet, so it needs a form. With a player at the screen the form stays up until they answer
// it (whoever shows the game draws form() and hands the taps back); with none (a headless run) the
// configured outcome answers it at once. A damaged file counts as no answer, and so does anything but
// a regular file under that name (a folder, a FIFO, a device), which is reported on the error log; it
// is never waited on or read past a small size.
//
// Main thread only; every callback goes through PostToMain.
class LocalConsentModule final : public ConsentModule {
 public:
  // Asked whenever a form is needed: true when a player is there to answer it.
  using PlayerAtScreen = std::function<bool()>;

  static constexpr std::string_view kFileName = "consent.json";
  // The purposes the options page switches one by one, in the record's order. Ads need the first.
  static constexpr std::size_t kPurposes = 3;
  using Purposes = std::array<bool, kPurposes>;

  // Error lines: a record that cannot be read or written. May be empty.
  using ErrorLog = std::function<void(std::string_view)>;
  // More than any answer the module writes (a few dozen bytes).
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  LocalConsentModule(std::filesystem::path folder, PostToMain postToMain,
                     ConsentOutcome outcome = ConsentOutcome::Ok, DebugLog log = {}, ErrorLog errors = {});

  void update(const RequestParameters& parameters, ConsentCallback onUpdated) override;
  void loadAndShowConsentFormIfRequired(ConsentCallback onDismissed) override;
  bool canRequestAds() const override;
  bool privacyOptionsRequired() const override;
  void showPrivacyOptionsForm(ConsentCallback onDismissed) override;

  void setOutcome(ConsentOutcome outcome) { outcome_ = outcome; }
  ConsentOutcome outcome() const { return outcome_; }
  void setPlayerAtScreen(PlayerAtScreen present) { playerAtScreen_ = std::move(present); }
  // In a place whose rules ask for consent, the player must be able to reach the choice again.
  void setConsentRegion(bool region) { consentRegion_ = region; }

  // The form on screen, if any.
  std::optional<ConsentForm> form() const;
  // The player taps control `index` of form(): an answer closes the form and ends the step of everyone
  // who waits on it, "Manage options" turns the page, a switch flips. False when there is no form or
  // no such control.
  bool tapForm(std::size_t index);
  // The way back on the form: from the options page to the choice. False where there is none (the
  // choice itself must be answered).
  bool backOnForm();

  // What the last update() was asked with.
  std::optional<RequestParameters> lastRequestParameters() const { return lastParameters_; }
  // Whether an answer is on record (false on a first run or after a damaged file).
  bool consentGathered() const { return stored_ != Stored::Unknown; }
  // The purposes on record (all off without an answer).
  Purposes purposes() const { return purposes_; }
  int formsShown() const { return formsShown_; }
  std::filesystem::path filePath() const { return folder_ / kFileName; }

  // Puts an answer in the file as if an earlier run had asked, or takes it out; like an earlier
  // run's answer, it counts from the next update().
  void storeAnswer(bool consented) { writeFile(consented, everyPurpose(consented)); }
  void forgetAnswer();

 private:
  enum class Stored { Unknown, Granted, Denied };
  struct Record {
    Stored stored = Stored::Unknown;
    Purposes purposes{};
  };
  // The form while it is up: its page, the switches as the player has set them, and every step that
  // ends when it is answered.
  struct OpenForm {
    ConsentForm::Page page = ConsentForm::Page::Choice;
    Purposes switches{};
    std::vector<ConsentCallback> waiting;
  };

  static Purposes everyPurpose(bool on) {
    Purposes p;
    p.fill(on);
    return p;
  }
  bool playerAtScreen() const { return playerAtScreen_ && playerAtScreen_(); }
  // Shows the form to the player, or joins the one already up.
  void openForm(ConsentCallback onDismissed);
  void answer(bool consented, const Purposes& purposes);
  Record readFile() const;
  void record(bool consented, const Purposes& purposes);
  void writeFile(bool consented, const Purposes& purposes);
  void reportError(const std::string& line) const;
  void post(ConsentCallback callback, std::optional<FormError> error);

  std::filesystem::path folder_;
  PostToMain post_;
  ConsentOutcome outcome_;
  DebugLog log_;
  ErrorLog errors_;
  // The last problem reported, so the same damaged file is not reported at every read.
  mutable std::string lastError_;
  PlayerAtScreen playerAtScreen_;
  bool consentRegion_ = false;
  std::optional<OpenForm> form_;
  Stored stored_ = Stored::Unknown;
  Purposes purposes_{};
  bool updated_ = false;
  std::optional<RequestParameters> lastParameters_;
  int formsShown_ = 0;
};

}  // namespace sdk::consent
