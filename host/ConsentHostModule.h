#pragma once

#include <memory>

#include "engine/EngineListeners.h"
#include "host/HostModule.h"
#include "sdk/local/consent/LocalConsentModule.h"

namespace host {

// The consent SDK the game plays against when no real one is there: the local consent module, whose
// record lives in the data folder. Built before the first scene from config/consent.json (a missing
// file means the built-in defaults) and handed to the game through the engine's services. Built-in
// default: consent is on record without a form and allows ads; the shipped settings ask with a form on
// a first start, as in a place whose rules require one.
//
// The form is the module's own; this module lays it on the screen overlay after every frame and hands
// the player's taps on it back, as the ad module does with the ads. A player answers it where one is at
// the screen (a window is open, or a play script said it plays the player); elsewhere the configured
// outcome answers it at once.
class ConsentHostModule final : public HostModule, private engine::FrameListener {
 public:
  static constexpr const char* kConsentFile = "config/consent.json";

  ConsentHostModule();
  ~ConsentHostModule() override;

  void configure(GameHost& host) override;

  // Null until configure has run.
  sdk::consent::LocalConsentModule* consent() const { return consent_.get(); }

  // How this run's consent step ends. Without a form the answer is put on record at once (as if an
  // earlier run had asked); with one the record is cleared so the next form step asks again and the
  // outcome answers it. Either way the next update sees the outcome, whatever an earlier line left.
  void setConsentOutcome(sdk::consent::ConsentOutcome outcome);
  // A play script answers the form by taps, as a player at the screen would.
  void setScriptAnswersForm(bool answers) { scriptAnswersForm_ = answers; }

 private:
  void afterFrame(engine::Engine& engine) override;

  bool formRequired_ = false;
  bool scriptAnswersForm_ = false;
  std::unique_ptr<sdk::consent::LocalConsentModule> consent_;
};

}  // namespace host
