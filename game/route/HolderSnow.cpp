#include "game/route/HolderSnow.h"

#include "engine/Engine.h"

namespace game {

HolderSnow* HolderSnow::_instance = nullptr;

HolderSnow::~HolderSnow() {
  if (_instance == this) _instance = nullptr;
}

HolderSnow* HolderSnow::Instance(engine::Engine& engine) {
  // Nothing registers the controller when its scene starts: the first caller finds it.
  if (!_instance || !_instance->alive()) _instance = engine.findComponent<HolderSnow>();
  return _instance;
}

void HolderSnow::bind(engine::Binder<HolderSnow>& b) {
  using C = HolderSnow;
  b.field("bus", &C::bus)
      .field("busgate", &C::busgate)
      .field("busgatemesh", &C::busgatemesh)
      .field("thiredperson", &C::thiredperson)
      .field("thiredpersonobj", &C::thiredpersonobj)
      .field("playerRoof", &C::playerRoof)
      .field("playerFront", &C::playerFront)
      .field("playerBack", &C::playerBack)
      .field("player", &C::player)
      .field("canvas", &C::canvas)
      .field("Vexocamera", &C::Vexocamera)
      .field("blckpanel", &C::blckpanel)
      .field("internetpannel", &C::internetpannel)
      .field("Driver", &C::Driver)
      .field("pickposition", &C::pickposition)
      .field("Dropposition", &C::Dropposition)
      .field("levels", &C::levels)
      .field("instruction", &C::instruction)
      .field("startposition", &C::startposition)
      .field("Thiredpersonposition", &C::Thiredpersonposition)
      .field("cutscene", &C::cutscene)
      .field("Pickcutscene", &C::Pickcutscene)
      .field("Dropcutscene", &C::Dropcutscene)
      .field("Pickpeople", &C::Pickpeople)
      .field("pausepannel", &C::pausepannel)
      .field("completepannel", &C::completepannel)
      .field("snowbus", &C::snowbus)
      .field("snowbus1", &C::snowbus1)
      .field("arrows", &C::arrows)
      .field("streeings", &C::streeings)
      .field("hornbtn", &C::hornbtn)
      .field("arrowbtn", &C::arrowbtn)
      .field("streeingbtn", &C::streeingbtn)
      .field("camerabtn", &C::camerabtn)
      .field("nextbtn", &C::nextbtn)
      .field("Mudp", &C::Mudp)
      .field("waterp", &C::waterp)
      .field("Doorbtn", &C::Doorbtn)
      .field("levelindex", &C::levelindex)
      .field("busindex", &C::busindex)
      .field("Roof", &C::Roof)
      .field("Top", &C::Top)
      .field("Back", &C::Back)
      .field("Counter", &C::Counter)
      .field("N", &C::N)
      .field("check", &C::check)
      .field("emoji", &C::emoji)
      .field("emoji1", &C::emoji1)
      .field("emoji2", &C::emoji2)
      .field("horn", &C::horn)
      .field("horn1", &C::horn1)
      .field("Checkpoint", &C::Checkpoint)
      .field("Checkpoint1", &C::Checkpoint1)
      .field("Checkpoint2", &C::Checkpoint2)
      .staticField("_instance", &C::_instance)
      .resetStatics([] { _instance = nullptr; });
  bindShared(b);
}

}  // namespace game
