#pragma once

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

class PlayerSelectionController;

// The garage's heading of the bus on show: the name its selection record gives the bus at the
// browsing index, kept on the text of its object while it shows.
class BusNameText : public engine::Component {
 public:
  PlayerSelectionController* selection = nullptr;

  static void bind(engine::Binder<BusNameText>& b);

  void onActivate() override;
  void onFrame() override;

 private:
  void show();
};

}  // namespace game
