#include "game/menu/BusNameText.h"

#include "engine/SceneObject.h"
#include "game/menu/PlayerSelectionController.h"

namespace game {

void BusNameText::bind(engine::Binder<BusNameText>& b) {
  b.field("selection", &BusNameText::selection);
}

void BusNameText::onActivate() {
  show();
}

void BusNameText::onFrame() {
  // Browsing changes only the index, so the name is read afresh every frame rather than told.
  show();
}

void BusNameText::show() {
  if (!selection || !object().ui) return;
  const std::int32_t shown = PlayerSelectionController::currentPlayer;
  if (shown < 0 || static_cast<std::size_t>(shown) >= selection->_CarStats.size()) return;
  object().ui->text = selection->_CarStats[static_cast<std::size_t>(shown)].CarName;
}

}  // namespace game
