#include "host/ConsentHostModule.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "host/GameHost.h"
#include "host/SettingsFile.h"

namespace host {

namespace {

using nlohmann::json;

sdk::consent::ConsentOutcome readOutcome(const json& value, const char* file) {
  const auto outcome =
      value.is_string() ? sdk::consent::kConsentOutcomeNames.parse(value.get<std::string>()) : std::nullopt;
  if (!outcome) {
    throw engine::SceneDataError(file, "/outcome",
                                 "expected one of " + sdk::consent::kConsentOutcomeNames.wordList(", ") +
                                     ", found " + base::excerptOf(value));
  }
  return *outcome;
}

}  // namespace

ConsentHostModule::ConsentHostModule() = default;
ConsentHostModule::~ConsentHostModule() = default;

void ConsentHostModule::configure(GameHost& host) {
  engine::Engine& engine = host.engine();
  const sdk::PostToMain post = [&engine](std::function<void()> work) {
    engine.mainThread().post(std::move(work));
  };
  engine::Log& log = host.log();
  const sdk::DebugLog debug = [&log](std::string_view line) { log.debug(line); };

  auto outcome = sdk::consent::ConsentOutcome::Ok;
  formRequired_ = false;
  if (auto data = readSettingsFile(host.settings().assets, kConsentFile)) {
    refuseUnknownKeys(*data, kConsentFile, {"outcome", "formRequired"});
    if (data->contains("outcome")) outcome = readOutcome(data->at("outcome"), kConsentFile);
    if (data->contains("formRequired")) {
      if (!data->at("formRequired").is_boolean()) {
        throw engine::SceneDataError(kConsentFile, "/formRequired", "expected true or false");
      }
      formRequired_ = data->at("formRequired").get<bool>();
    }
  }
  consent_ = std::make_unique<sdk::consent::LocalConsentModule>(
      host.settings().dataDir, post, outcome, debug, [&log](std::string_view line) { log.error(line); });
  // Without a form, the configured answer is already on record when the game first asks.
  if (!formRequired_) setConsentOutcome(outcome);
  engine.services().provide<sdk::consent::ConsentModule>(consent_.get());
}

void ConsentHostModule::setConsentOutcome(sdk::consent::ConsentOutcome outcome) {
  using sdk::consent::ConsentOutcome;
  consent_->setOutcome(outcome);
  const bool answers = outcome == ConsentOutcome::Ok || outcome == ConsentOutcome::Deny;
  if (formRequired_ || !answers) {
    consent_->forgetAnswer();
    return;
  }
  // The module's own record of an answer, written as if an earlier run had asked.
  consent_->storeAnswer(outcome == ConsentOutcome::Ok);
}

}  // namespace host
