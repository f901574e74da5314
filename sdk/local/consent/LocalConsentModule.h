#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// A consent module that keeps the player's answer in a small file beside the save. The first run has
// no answer yet, so it needs a form; a window shows it through the FormPresenter, and without one
// (headless) the configured outcome answers it. A damaged file counts as no answer, and so does
// anything but a regular file under that name (a folder, a FIFO, a device), which is reported on the
// error log; it is never waited on or read past a small size.
//
// Main thread only; every callback goes through PostToMain.
class LocalConsentModule final : public ConsentModule {
 public:
  // The window calls `answer` once the player has chosen (true: ads may be requested). The module must
  // outlive a form it has handed out.
  using FormPresenter = std::function<void(std::function<void(bool consented)> answer)>;

  static constexpr std::string_view kFileName = "consent.json";

  // Error lines: a record that cannot be read or written. May be empty.
  using ErrorLog = std::function<void(std::string_view)>;
  // More than any answer the module writes (a few dozen bytes).
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  LocalConsentModule(std::filesystem::path folder, PostToMain postToMain,
                     ConsentOutcome outcome = ConsentOutcome::Ok, DebugLog log = {}, ErrorLog errors = {});

  void update(const RequestParameters& parameters, ConsentCallback onUpdated) override;
  void loadAndShowConsentFormIfRequired(ConsentCallback onDismissed) override;
  bool canRequestAds() const override;

  void setOutcome(ConsentOutcome outcome) { outcome_ = outcome; }
  ConsentOutcome outcome() const { return outcome_; }
  void setFormPresenter(FormPresenter presenter) { presenter_ = std::move(presenter); }

  // What the last update() was asked with.
  std::optional<RequestParameters> lastRequestParameters() const { return lastParameters_; }
  // Whether an answer is on record (false on a first run or after a damaged file).
  bool consentGathered() const { return stored_ != Stored::Unknown; }
  int formsShown() const { return formsShown_; }
  std::filesystem::path filePath() const { return folder_ / kFileName; }

  // Puts an answer in the file as if an earlier run had asked, or takes it out; like an earlier
  // run's answer, it counts from the next update().
  void storeAnswer(bool consented) { writeFile(consented); }
  void forgetAnswer();

 private:
  enum class Stored { Unknown, Granted, Denied };

  Stored readFile() const;
  void record(bool consented);
  void writeFile(bool consented);
  void reportError(const std::string& line) const;
  void post(ConsentCallback callback, std::optional<FormError> error);

  std::filesystem::path folder_;
  PostToMain post_;
  ConsentOutcome outcome_;
  DebugLog log_;
  ErrorLog errors_;
  // The last problem reported, so the same damaged file is not reported at every read.
  mutable std::string lastError_;
  FormPresenter presenter_;
  Stored stored_ = Stored::Unknown;
  bool updated_ = false;
  std::optional<RequestParameters> lastParameters_;
  int formsShown_ = 0;
};

}  // namespace sdk::consent
