/*
 * Answers consent requests from a small JSON file instead of a server. update() rereads the file
 * and has to succeed before the form step. The form step skips the form when an answer is stored;
 * otherwise it takes one from the presenter or the configured outcome and records it.
 * canRequestAds() goes by the answer held in stored_, and every callback leaves through post().
 */
#include "sdk/consent/LocalConsentModule.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace sdk::consent {

namespace {

constexpr int kUpdateFailed = 1;
constexpr int kNotUpdated = 2;
constexpr int kFormFailed = 3;

}  // namespace

LocalConsentModule::LocalConsentModule(std::filesystem::path folder, PostToMain postToMain,
                                       ConsentOutcome outcome, DebugLog log)
    : folder_(std::move(folder)), post_(std::move(postToMain)), outcome_(outcome), log_(std::move(log)) {
  if (!post_) throw std::invalid_argument("LocalConsentModule needs a PostToMain to deliver its callbacks");
  // An answer from an earlier run counts before the first update, as with the real module.
  stored_ = readFile();
}

void LocalConsentModule::post(ConsentCallback callback, std::optional<FormError> error) {
  // The posted work owns the callback and the error, as the caller's copies are gone by the time
  // it runs.
  post_([callback = std::move(callback), error = std::move(error)] {
    if (callback) callback(error);
  });
}

void LocalConsentModule::update(const RequestParameters& parameters, ConsentCallback onUpdated) {
  lastParameters_ = parameters;
  if (outcome_ == ConsentOutcome::Error) {
    // A failed update also cancels an earlier success, so the form step reports kNotUpdated until
    // an update succeeds. stored_ is left alone, so an earlier grant still holds.
    updated_ = false;
    post(std::move(onUpdated), FormError{kUpdateFailed, "Consent information could not be updated."});
    return;
  }
  stored_ = readFile();
  updated_ = true;
  post(std::move(onUpdated), std::nullopt);
}

void LocalConsentModule::loadAndShowConsentFormIfRequired(ConsentCallback onDismissed) {
  if (!updated_) {
    post(std::move(onDismissed),
         FormError{kNotUpdated, "The consent form needs a successful consent information update first."});
    return;
  }
  // Tested before the form failures, so a stored answer ends the step without error even when the
  // outcome is FormError.
  if (stored_ != Stored::Unknown) {
    post(std::move(onDismissed), std::nullopt);
    return;
  }
  if (outcome_ == ConsentOutcome::FormError || outcome_ == ConsentOutcome::Error) {
    post(std::move(onDismissed), FormError{kFormFailed, "The consent form could not be loaded."});
    return;
  }
  ++formsShown_;
  if (presenter_) {
    // The answer may come after this call has returned, so the lambda owns onDismissed. Answering
    // moves it out, so each answer function is good for one call.
    presenter_([this, onDismissed = std::move(onDismissed)](bool consented) mutable {
      record(consented);
      post(std::move(onDismissed), std::nullopt);
    });
    return;
  }
  record(outcome_ == ConsentOutcome::Ok);
  post(std::move(onDismissed), std::nullopt);
}

bool LocalConsentModule::canRequestAds() const {
  return stored_ == Stored::Granted;
}

LocalConsentModule::Stored LocalConsentModule::readFile() const {
  std::ifstream in(filePath());
  if (!in) return Stored::Unknown;
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so reads as
  // Unknown.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return Stored::Unknown;
  const auto it = json.find("consent");
  if (it == json.end() || !it->is_string()) return Stored::Unknown;
  if (*it == "granted") return Stored::Granted;
  if (*it == "denied") return Stored::Denied;
  return Stored::Unknown;
}

void LocalConsentModule::record(bool consented) {
  // Set before the file is written, so the answer holds for this run even if the write fails.
  stored_ = consented ? Stored::Granted : Stored::Denied;
  // Written beside and renamed over, so a crash mid-write leaves the old answer or none, never half.
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::filesystem::path target = filePath();
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  {
    // The inner block closes the stream before the rename; Windows would refuse to rename an open
    // file.
    std::ofstream out(temporary, std::ios::trunc);
    out << nlohmann::json{{"version", 1}, {"consent", consented ? "granted" : "denied"}}.dump() << '\n';
    if (!out.flush()) {
      if (log_) log_(fmt::format("consent: could not write {}", temporary.string()));
      return;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error && log_) log_(fmt::format("consent: could not store the answer: {}", error.message()));
}

}  // namespace sdk::consent
