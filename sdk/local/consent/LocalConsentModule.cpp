#include "sdk/local/consent/LocalConsentModule.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"
#include "base/RegularFile.h"

namespace sdk::consent {

namespace {

constexpr int kUpdateFailed = 1;
constexpr int kNotUpdated = 2;
constexpr int kFormFailed = 3;

}  // namespace

LocalConsentModule::LocalConsentModule(std::filesystem::path folder, PostToMain postToMain,
                                       ConsentOutcome outcome, DebugLog log, ErrorLog errors)
    : folder_(std::move(folder)),
      post_(std::move(postToMain)),
      outcome_(outcome),
      log_(std::move(log)),
      errors_(std::move(errors)) {
  if (!post_) throw std::invalid_argument("LocalConsentModule needs a PostToMain to deliver its callbacks");
  // An answer from an earlier run counts before the first update, as with the real module.
  stored_ = readFile();
}

void LocalConsentModule::post(ConsentCallback callback, std::optional<FormError> error) {
  post_([callback = std::move(callback), error = std::move(error)] {
    if (callback) callback(error);
  });
}

void LocalConsentModule::update(const RequestParameters& parameters, ConsentCallback onUpdated) {
  lastParameters_ = parameters;
  if (outcome_ == ConsentOutcome::Error) {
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

void LocalConsentModule::reportError(const std::string& line) const {
  if (line == lastError_) return;
  lastError_ = line;
  if (errors_) errors_(line);
}

LocalConsentModule::Stored LocalConsentModule::readFile() const {
  const std::filesystem::path path = filePath();
  const base::FileRead file = base::readRegularFile(path, kMaxFileBytes);
  if (file.status == base::FileRead::Status::Missing) return Stored::Unknown;
  if (!file.ok()) {
    reportError(fmt::format("consent: {} cannot be used ({}); asking again", path.string(), file.problem));
    return Stored::Unknown;
  }
  nlohmann::json json;
  try {
    json = base::parseBoundedJson(file.bytes);
  } catch (const base::JsonTextError& e) {
    reportError(fmt::format("consent: {} is damaged ({}); asking again", path.string(), e.what()));
    return Stored::Unknown;
  }
  const auto it = json.is_object() ? json.find("consent") : json.end();
  if (!json.is_object() || it == json.end() || !it->is_string() || (*it != "granted" && *it != "denied")) {
    reportError(
        fmt::format("consent: {} holds no answer ({}); asking again", path.string(), base::excerptOf(json)));
    return Stored::Unknown;
  }
  lastError_.clear();
  return *it == "granted" ? Stored::Granted : Stored::Denied;
}

void LocalConsentModule::forgetAnswer() {
  const std::filesystem::path target = filePath();
  // Only a file goes; a folder under that name is left to whoever put it there.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    reportError(fmt::format("consent: cannot remove {}: {}", target.string(), std::strerror(errno)));
  }
}

void LocalConsentModule::record(bool consented) {
  stored_ = consented ? Stored::Granted : Stored::Denied;
  writeFile(consented);
}

void LocalConsentModule::writeFile(bool consented) {
  // Written beside and renamed over, so a crash mid-write leaves the old answer or none, never half.
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::filesystem::path target = filePath();
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  const std::string text =
      nlohmann::json{{"version", 1}, {"consent", consented ? "granted" : "denied"}}.dump() + "\n";
  // Whatever had the temporary name goes first: a FIFO there would block the open, a link would lead
  // the write elsewhere.
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    ok = written == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok) {
    reportError(fmt::format("consent: could not write {}: {}", temporary.string(), std::strerror(errno)));
    ::unlink(temporary.c_str());
    return;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    reportError(
        fmt::format("consent: could not store the answer in {}: {}", target.string(), std::strerror(errno)));
    ::unlink(temporary.c_str());
  }
}

}  // namespace sdk::consent
