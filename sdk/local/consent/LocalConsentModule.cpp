/*
 * Answers consent requests from a small JSON record on disk and keeps a copy in memory, which
 * canRequestAds() reads. A successful update() loads the record and unlocks the two form calls. A
 * form call then ends at once, lets the configured outcome answer, or opens a form whose taps lead
 * through answer() to record(), which sets the memory and writes the file. Callbacks go out
 * through post(), with an error or with nullopt when the step is done. File trouble is reported to
 * the error log, and a record that cannot be used counts as no answer.
 */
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

// What the form says. The choice page's buttons and the options page's switches and button, in the
// order of form().controls.
constexpr const char* kChoiceTitle = "Your privacy";
constexpr const char* kChoiceText =
    "This game is free because it shows ads. With your consent, we and our ad partners store and read "
    "data on your device to show ads, choose them for you and measure how they perform. You can change "
    "your choice at any time in Settings, under Privacy options.";
constexpr const char* kConsent = "Consent";
constexpr const char* kDoNotConsent = "Do not consent";
constexpr const char* kManageOptions = "Manage options";
constexpr const char* kOptionsTitle = "Manage options";
constexpr const char* kOptionsText =
    "Choose what you allow. Ads can be shown only where data may be stored on your device.";
constexpr std::array<const char*, LocalConsentModule::kPurposes> kPurposeNames = {
    "Store and read data on your device", "Ads chosen for you", "Measure how ads perform"};
constexpr const char* kSave = "Save";

// The values are indexes into form().controls on the choice page. tapForm() switches on them, so
// this order and the one in form() must change together.
enum ChoiceControl : std::size_t { kConsentButton, kDoNotConsentButton, kManageOptionsButton };
// The switches take the indexes below kPurposes, so Save follows them: with 3 purposes it is index
// 3.
constexpr std::size_t kSaveButton = LocalConsentModule::kPurposes;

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
  const Record earlier = readFile();
  // updated_ stays false here, so canRequestAds() can already be true while both form calls still
  // ask for an update first.
  stored_ = earlier.stored;
  purposes_ = earlier.purposes;
}

void LocalConsentModule::post(ConsentCallback callback, std::optional<FormError> error) {
  post_([callback = std::move(callback), error = std::move(error)] {
    if (callback) callback(error);
  });
}

void LocalConsentModule::update(const RequestParameters& parameters, ConsentCallback onUpdated) {
  lastParameters_ = parameters;
  if (outcome_ == ConsentOutcome::Error) {
    // A failed update also cancels an earlier successful one, so the form calls refuse until an
    // update succeeds. The answer in memory is left alone, and canRequestAds() keeps its value.
    updated_ = false;
    post(std::move(onUpdated), FormError{kUpdateFailed, "Consent information could not be updated."});
    return;
  }
  const Record now = readFile();
  stored_ = now.stored;
  purposes_ = now.purposes;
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
  // Checked after the stored answer, so a configured failure shows only when a form is needed.
  // Error can get this far when setOutcome() chose it after a successful update.
  if (outcome_ == ConsentOutcome::FormError || outcome_ == ConsentOutcome::Error) {
    post(std::move(onDismissed), FormError{kFormFailed, "The consent form could not be loaded."});
    return;
  }
  if (playerAtScreen()) {
    openForm(std::move(onDismissed));
    return;
  }
  // Nobody to ask: the configured outcome answers, as a player would have.
  ++formsShown_;
  const bool consented = outcome_ == ConsentOutcome::Ok;
  record(consented, everyPurpose(consented));
  post(std::move(onDismissed), std::nullopt);
}

bool LocalConsentModule::canRequestAds() const {
  return stored_ == Stored::Granted;
}

bool LocalConsentModule::privacyOptionsRequired() const {
  return consentRegion_ && updated_;
}

void LocalConsentModule::showPrivacyOptionsForm(ConsentCallback onDismissed) {
  if (!updated_) {
    post(std::move(onDismissed),
         FormError{kNotUpdated, "The privacy options need a successful consent information update first."});
    return;
  }
  // Nobody to show it to: the choice on record stays as it is.
  if (!playerAtScreen()) {
    post(std::move(onDismissed), std::nullopt);
    return;
  }
  // An answer on record does not stop this form, since changing it is the point. The configured
  // outcome is not consulted either.
  openForm(std::move(onDismissed));
}

void LocalConsentModule::openForm(ConsentCallback onDismissed) {
  // A second caller gets no form of its own: its callback joins the list and ends with the same
  // answer. The page and the switches stay as the player left them.
  if (form_) {
    form_->waiting.push_back(std::move(onDismissed));
    return;
  }
  ++formsShown_;
  form_ = OpenForm{};
  // The switches start where the record has them: all off before any answer (nothing is chosen for
  // the player).
  form_->switches = purposes_;
  form_->waiting.push_back(std::move(onDismissed));
}

std::optional<ConsentForm> LocalConsentModule::form() const {
  if (!form_) return std::nullopt;
  ConsentForm view;
  view.page = form_->page;
  using Control = ConsentForm::Control;
  if (form_->page == ConsentForm::Page::Choice) {
    view.title = kChoiceTitle;
    view.text = kChoiceText;
    view.controls = {{Control::Kind::Button, kConsent, false, true},
                     {Control::Kind::Button, kDoNotConsent, false, false},
                     {Control::Kind::Button, kManageOptions, false, false}};
    return view;
  }
  view.title = kOptionsTitle;
  view.text = kOptionsText;
  for (std::size_t i = 0; i < kPurposes; ++i) {
    view.controls.push_back({Control::Kind::Switch, kPurposeNames[i], form_->switches[i], false});
  }
  view.controls.push_back({Control::Kind::Button, kSave, false, true});
  return view;
}

bool LocalConsentModule::tapForm(std::size_t index) {
  if (!form_) return false;
  if (form_->page == ConsentForm::Page::Choice) {
    switch (index) {
      case kConsentButton:
        answer(true, everyPurpose(true));
        return true;
      case kDoNotConsentButton:
        answer(false, everyPurpose(false));
        return true;
      case kManageOptionsButton:
        form_->page = ConsentForm::Page::Options;
        return true;
      default:
        return false;
    }
  }
  // On this page 0 to 2 flip a switch, 3 saves and anything higher is refused. A flip changes the
  // open form only; the record waits for Save.
  if (index < kPurposes) {
    form_->switches[index] = !form_->switches[index];
    return true;
  }
  if (index == kSaveButton) {
    const Purposes chosen = form_->switches;
    // The first purpose decides the whole answer. Switches saved as off, on, on are recorded as
    // denied with those purposes, so canRequestAds() is false although two of them are on.
    answer(chosen[0], chosen);
    return true;
  }
  return false;
}

bool LocalConsentModule::backOnForm() {
  if (!form_ || form_->page != ConsentForm::Page::Options) return false;
  form_->page = ConsentForm::Page::Choice;
  return true;
}

void LocalConsentModule::answer(bool consented, const Purposes& purposes) {
  record(consented, purposes);
  // The answer is recorded and the form closed before any callback is posted, so even a callback
  // that post_ runs at once sees the new answer. Taking the list out first keeps the callbacks
  // past reset(), and a form opened by one of them starts a list of its own.
  std::vector<ConsentCallback> waiting = std::move(form_->waiting);
  form_.reset();
  if (log_) log_(consented ? "consent: the player consents" : "consent: the player does not consent");
  for (ConsentCallback& callback : waiting) post(std::move(callback), std::nullopt);
}

void LocalConsentModule::reportError(const std::string& line) const {
  // Only the last line is compared, so two problems that alternate are reported each time. A good
  // read clears lastError_, and the same trouble is reported again if it comes back.
  if (line == lastError_) return;
  lastError_ = line;
  if (errors_) errors_(line);
}

LocalConsentModule::Record LocalConsentModule::readFile() const {
  const std::filesystem::path path = filePath();
  const base::FileRead file = base::readRegularFile(path, kMaxFileBytes);
  if (file.status == base::FileRead::Status::Missing) return {};
  if (!file.ok()) {
    reportError(fmt::format("consent: {} cannot be used ({}); asking again", path.string(), file.problem));
    return {};
  }
  nlohmann::json json;
  try {
    json = base::parseBoundedJson(file.bytes);
  } catch (const base::JsonTextError& e) {
    reportError(fmt::format("consent: {} is damaged ({}); asking again", path.string(), e.what()));
    return {};
  }
  const auto noAnswer = [&] {
    reportError(
        fmt::format("consent: {} holds no answer ({}); asking again", path.string(), base::excerptOf(json)));
    return Record{};
  };
  const auto it = json.is_object() ? json.find("consent") : json.end();
  if (!json.is_object() || it == json.end() || !it->is_string() || (*it != "granted" && *it != "denied")) {
    return noAnswer();
  }
  Record found;
  found.stored = *it == "granted" ? Stored::Granted : Stored::Denied;
  // A record of a build before the options page holds the answer alone: every purpose as it says.
  found.purposes = everyPurpose(found.stored == Stored::Granted);
  // Once the key is there, it must be an array of exactly kPurposes booleans. One bad entry
  // discards the granted or denied answer too, because noAnswer() returns a fresh Record and not
  // the half-filled one.
  if (const auto p = json.find("purposes"); p != json.end()) {
    if (!p->is_array() || p->size() != kPurposes) return noAnswer();
    for (std::size_t i = 0; i < kPurposes; ++i) {
      if (!(*p)[i].is_boolean()) return noAnswer();
      found.purposes[i] = (*p)[i].get<bool>();
    }
  }
  lastError_.clear();
  return found;
}

void LocalConsentModule::forgetAnswer() {
  const std::filesystem::path target = filePath();
  // Only a file goes; a folder under that name is left to whoever put it there.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    reportError(fmt::format("consent: cannot remove {}: {}", target.string(), std::strerror(errno)));
  }
}

void LocalConsentModule::record(bool consented, const Purposes& purposes) {
  // Memory is set whether or not the write succeeds, so canRequestAds() follows the answer at
  // once. The next successful update() goes by the file again.
  stored_ = consented ? Stored::Granted : Stored::Denied;
  purposes_ = purposes;
  writeFile(consented, purposes);
}

void LocalConsentModule::writeFile(bool consented, const Purposes& purposes) {
  // Written beside and renamed over, so a crash mid-write leaves the old answer or none, never half.
  std::error_code error;
  // The error is not looked at here: without the folder the open below fails and is reported
  // there.
  std::filesystem::create_directories(folder_, error);
  const std::filesystem::path target = filePath();
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  const std::string text =
      nlohmann::json{{"version", 2}, {"consent", consented ? "granted" : "denied"}, {"purposes", purposes}}
          .dump() +
      "\n";
  // Whatever had the temporary name goes first: a FIFO there would block the open, a link would lead
  // the write elsewhere.
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    ok = written == static_cast<ssize_t>(text.size());
    // close() stands first so that the descriptor is closed even after a failed write; the second
    // operand keeps that failure.
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok) {
    reportError(fmt::format("consent: could not write {}: {}", temporary.string(), std::strerror(errno)));
    ::unlink(temporary.c_str());
    return;
  }
  // A folder under the target's name makes this fail; the temporary file is then removed.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    reportError(
        fmt::format("consent: could not store the answer in {}: {}", target.string(), std::strerror(errno)));
    ::unlink(temporary.c_str());
  }
}

}  // namespace sdk::consent
