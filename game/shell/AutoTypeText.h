#pragma once

#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/StepRoutine.h"

namespace game {

// Types the text of its object out letter by letter each time the object is shown.
class AutoTypeText : public engine::Component {
 public:
  float letterPause = 0.2f;  // seconds of game time between two letters
  std::string word;          // taken from the text each time the object is shown
  bool music = true;         // typing runs only while this is on

  static void bind(engine::Binder<AutoTypeText>& b);

  void onActivate() override;
  void onDeactivate() override;

 private:
  engine::StepRoutine TypeText();
};

}  // namespace game
