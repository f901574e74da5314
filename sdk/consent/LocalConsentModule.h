#pragma once

#include <filesystem>
#include <functional>
#include <optional>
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
// (headless) the configured outcome answers it. A damaged file counts as no answer.
//
// Main thread only; every callback goes through PostToMain.
class LocalConsentModule final : public ConsentModule {
 public:
  // The window calls `answer` once the player has chosen (true: ads may be requested). The module must
  // outlive a form it has handed out.
  using FormPresenter = std::function<void(std::function<void(bool consented)> answer)>;

  static constexpr std::string_view kFileName = "consent.json";

  LocalConsentModule(std::filesystem::path folder, PostToMain postToMain,
                     ConsentOutcome outcome = ConsentOutcome::Ok, DebugLog log = {});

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

 private:
  enum class Stored { Unknown, Granted, Denied };

  Stored readFile() const;
  void record(bool consented);
  void post(ConsentCallback callback, std::optional<FormError> error);

  std::filesystem::path folder_;
  PostToMain post_;
  ConsentOutcome outcome_;
  DebugLog log_;
  FormPresenter presenter_;
  Stored stored_ = Stored::Unknown;
  bool updated_ = false;
  std::optional<RequestParameters> lastParameters_;
  int formsShown_ = 0;
};

}  // namespace sdk::consent
