#include "game/shell/ChoiceGroup.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/RunSettings.h"
#include "engine/SceneObject.h"

namespace game {

void ChoiceGroup::bind(engine::Binder<ChoiceGroup>& b) {
  b.field("members", &ChoiceGroup::members)
      .field("follows", &ChoiceGroup::follows)
      .field("values", &ChoiceGroup::values)
      .op("Choose", &ChoiceGroup::Choose);
}

void ChoiceGroup::onActivate() {
  // Right as the row comes on screen, so its first frame already shows the setting in force.
  follow();
}

void ChoiceGroup::onFrame() {
  follow();
}

void ChoiceGroup::Choose(int index) {
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (members[k]) members[k]->selected = static_cast<int>(k) == index;
  }
}

void ChoiceGroup::follow() {
  std::int32_t inForce = 0;
  switch (follows) {
    case ChoiceSource::Taps:
      return;
    case ChoiceSource::QualityLevel:
      inForce = engine().graphics().qualityLevel();
      break;
    case ChoiceSource::ControlMode:
      inForce = engine().run().mobileControlMode;
      break;
    case ChoiceSource::Steering:
      inForce = engine().run().mobileControlMode == 2 && engine().run().tiltSteering
                    ? 3
                    : engine().run().mobileControlMode;
      break;
  }
  int chosen = -1;
  for (std::size_t k = 0; k < members.size() && chosen < 0; ++k) {
    // Past the end of a shorter `values` list a member stands for nothing.
    if (values.empty() ? static_cast<std::int32_t>(k) == inForce : k < values.size() && values[k] == inForce)
      chosen = static_cast<int>(k);
  }
  Choose(chosen);
}

}  // namespace game
