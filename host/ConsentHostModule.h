#pragma once

#include <memory>

#include "host/HostModule.h"
#include "sdk/local/consent/LocalConsentModule.h"

namespace host {

// The consent SDK the game plays against when no real one is there: the local consent module, whose
// record lives in the data folder. Built before the first scene from config/consent.json (a missing
// file means the built-in defaults) and handed to the game through the engine's services. Headless
// default: consent is on record without a form and allows ads.
class ConsentHostModule final : public HostModule {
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

 private:
  bool formRequired_ = false;
  std::unique_ptr<sdk::consent::LocalConsentModule> consent_;
};

}  // namespace host
