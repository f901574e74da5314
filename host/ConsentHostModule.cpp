/*
 * Gives the game a local consent module set up from the settings file, and carries its form to and
 * from the screen overlay. configure() builds the module, provides it as a service and registers
 * for frames; from then on afterFrame() hands the player's input to the module and copies the form
 * it has open, if any, to the overlay. setConsentOutcome() changes the configured answer and needs
 * the module that configure() creates.
 */
#include "host/ConsentHostModule.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "base/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "engine/ScreenOverlay.h"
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
  // Both settings start from their defaults, as either key may be absent: without a file the
  // outcome is Ok and no form is required.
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
  // Built after the file is read, since the module takes the outcome here and setConsentOutcome()
  // below depends on both the module and formRequired_.
  consent_ = std::make_unique<sdk::consent::LocalConsentModule>(
      host.settings().dataDir, post, outcome, debug, [&log](std::string_view line) { log.error(line); });
  // Without a form, the configured answer is already on record when the game first asks.
  if (!formRequired_) setConsentOutcome(outcome);
  consent_->setConsentRegion(formRequired_);
  // A window open before the player's eyes says so on the overlay (see ScreenOverlay::watched).
  consent_->setPlayerAtScreen(
      [&engine, this] { return scriptAnswersForm_ || engine.screenOverlay().watched; });
  engine.services().provide<sdk::consent::ConsentModule>(consent_.get());
  engine.addListener(static_cast<engine::FrameListener&>(*this));
}

void ConsentHostModule::afterFrame(engine::Engine& engine) {
  engine::ScreenOverlay& overlay = engine.screenOverlay();
  // std::exchange empties the overlay's input as it reads it, so a tap counts once. The input goes
  // in before form() is asked, so the copy below is taken after it.
  if (const auto tapped = std::exchange(overlay.formTapped, std::nullopt)) consent_->tapForm(*tapped);
  if (std::exchange(overlay.formBack, false)) consent_->backOnForm();
  const std::optional<sdk::consent::ConsentForm> form = consent_->form();
  if (!form) {
    overlay.form.reset();
    return;
  }
  // emplace() starts from a new form each frame, so controls don't pile up.
  engine::OverlayForm& shown = overlay.form.emplace();
  shown.title = form->title;
  shown.text = form->text;
  for (const sdk::consent::ConsentForm::Control& c : form->controls) {
    shown.controls.push_back({c.kind == sdk::consent::ConsentForm::Control::Kind::Switch
                                  ? engine::OverlayForm::Control::Kind::Switch
                                  : engine::OverlayForm::Control::Kind::Button,
                              c.text, c.on, c.primary});
  }
}

void ConsentHostModule::setConsentOutcome(sdk::consent::ConsentOutcome outcome) {
  using sdk::consent::ConsentOutcome;
  consent_->setOutcome(outcome);
  const bool answers = outcome == ConsentOutcome::Ok || outcome == ConsentOutcome::Deny;
  // Only Ok and Deny are answers. Without a form, Ok stores true and Deny stores false; another
  // outcome, or a required form, drops the stored answer instead.
  if (formRequired_ || !answers) {
    consent_->forgetAnswer();
    return;
  }
  // The module's own record of an answer, written as if an earlier run had asked.
  consent_->storeAnswer(outcome == ConsentOutcome::Ok);
}

}  // namespace host
