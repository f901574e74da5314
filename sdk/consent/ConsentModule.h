#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sdk::consent {

struct RequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

struct FormError {
  int code = 0;
  std::string message;

  // The form that goes into log lines.
  std::string toString() const { return "Error " + std::to_string(code) + ": " + message; }
};

// Runs once, with an error or with none.
using ConsentCallback = std::function<void(std::optional<FormError>)>;

// The consent module of the ads SDK as the game's consent components see it. Callbacks arrive later on
// the main thread, never inside the call.
class ConsentModule {
 public:
  virtual ~ConsentModule() = default;

  virtual void update(const RequestParameters& parameters, ConsentCallback onUpdated) = 0;
  // Runs `onDismissed` when the form step ends: the form was dismissed, or none was needed.
  virtual void loadAndShowConsentFormIfRequired(ConsentCallback onDismissed) = 0;
  // True when the gathered consent allows ad requests.
  virtual bool canRequestAds() const = 0;

  // Whether the game must offer the player a way back to the consent choice (a privacy-options entry
  // in its settings): known once an update has succeeded, false before.
  virtual bool privacyOptionsRequired() const = 0;
  // Puts the consent choice before the player again; `onDismissed` runs once the form is closed, with
  // an error when there was none to show.
  virtual void showPrivacyOptionsForm(ConsentCallback onDismissed) = 0;
};

}  // namespace sdk::consent
