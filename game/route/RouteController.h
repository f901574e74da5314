#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Pose.h"
#include "game/route/BusRecovery.h"
#include "game/route/RouteMode.h"

namespace game {

// The level controller of a route scene, written once for both modes: `Holder` and `HolderSnow`
// register their own fields (in their own order) and Instance, and hand it their mode. It builds the
// level the saved keys select, runs its opening, owns the in-level buttons and completes the level.
class RouteController : public engine::Component {
 public:
  explicit RouteController(const RouteMode& mode) : mode_(mode) {}

  std::vector<engine::SceneObject*> bus;
  std::vector<engine::AssetName> busgate;
  engine::MaterialRef busgatemesh;
  engine::SceneObject* thiredperson = nullptr;
  engine::SceneObject* thiredpersonobj = nullptr;
  std::vector<engine::SceneObject*> playerRoof;
  std::vector<engine::SceneObject*> playerFront;
  std::vector<engine::SceneObject*> playerBack;
  engine::SceneObject* player = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* Vexocamera = nullptr;
  engine::SceneObject* blckpanel = nullptr;
  engine::SceneObject* internetpannel = nullptr;
  engine::SceneObject* Driver = nullptr;
  std::vector<engine::Pose> pickposition;
  std::vector<engine::Pose> Dropposition;
  std::vector<engine::SceneObject*> levels;
  std::vector<engine::SceneObject*> instruction;
  std::vector<engine::Pose> startposition;
  std::vector<engine::Pose> Thiredpersonposition;
  std::vector<engine::SceneObject*> cutscene;
  std::vector<engine::SceneObject*> Pickcutscene;
  std::vector<engine::SceneObject*> Dropcutscene;
  std::vector<engine::SceneObject*> Pickpeople;
  engine::SceneObject* hornbtn = nullptr;
  engine::SceneObject* arrowbtn = nullptr;
  engine::SceneObject* streeingbtn = nullptr;
  engine::SceneObject* camerabtn = nullptr;
  engine::SceneObject* pausepannel = nullptr;
  engine::SceneObject* completepannel = nullptr;
  engine::SceneObject* snowbus = nullptr;  // the snow scene's only
  engine::SceneObject* snowbus1 = nullptr;
  engine::SceneObject* arrows = nullptr;
  engine::SceneObject* streeings = nullptr;
  engine::SceneObject* nextbtn = nullptr;
  engine::SceneObject* Mudp = nullptr;
  engine::SceneObject* waterp = nullptr;
  engine::SceneObject* Doorbtn = nullptr;
  int levelindex = 0;
  int busindex = 0;
  int Roof = 0;
  int Top = 0;
  int Back = 0;
  int Counter = 0;
  int N = 0;
  engine::TextRef check;
  engine::SceneObject* emoji = nullptr;
  engine::SceneObject* emoji1 = nullptr;
  engine::SceneObject* emoji2 = nullptr;
  engine::SoundRef horn;
  engine::SoundRef horn1;
  engine::SoundRef Checkpoint;
  engine::SoundRef Checkpoint1;
  engine::SoundRef Checkpoint2;
  // The bus's doors: folding open as a stop's cut-scene starts, shutting as it ends, and both as the
  // driver boards.
  engine::SoundRef doorOpen;
  engine::SoundRef doorClose;
  engine::SoundRef doorBoard;

  // Seconds the screen stays black while the bus or the driver is put back after a fall.
  static constexpr double kFallBlackOut = 1.0;

  void onStart() override;
  // A free bus stranded on its side, its roof or in a river (BusRecovery) is put back as after a fall.
  void onFrame() override;
  // The bus or the on-foot driver fell off the world: put back, behind a short black-out, where it can
  // go on. The bus goes on the road where it passed the last route marker (or at its start point before
  // the first), upright and at rest; the driver beside the bus, where it stood at the start.
  void onFall(engine::SceneObject& fallen) override;
  // The bus has just passed a route marker (the trigger handler tells): where it is now
  // is where it goes on from after a fall.
  void markerPassed();

  // The saved keys and scenes of the route mode this controller runs.
  const RouteMode& mode() const { return mode_; }

  void Skip();
  void dely1();
  void okay();
  void inter();
  void rewarded();
  void Pause_Bus();
  void resume_Bus();
  void resume_Bus1();
  void restart_Bus();
  void restart();
  void Home_Bus();
  void Complete_Bus();
  void Next_Bus();
  void hornon();
  void hornoff();
  void hornon1();
  void hornoff1();
  void soundon();
  void soundoff();
  void arrow();
  void steering();
  void camerachange();
  void blackpanelfalldely();

  // The per-level entry at `levelindex` (null when the scene's array lacks it).
  template <class T>
  T* atLevel(std::vector<T>& items) const {
    return levelindex >= 0 && static_cast<std::size_t>(levelindex) < items.size() ? &items[levelindex]
                                                                                  : nullptr;
  }
  engine::SceneObject* levelObject(std::vector<engine::SceneObject*>& items) const {
    engine::SceneObject** found = atLevel(items);
    return found ? *found : nullptr;
  }
  // Puts `object` at the point: position first, then rotation.
  static void place(engine::SceneObject* object, const engine::Pose* point);
  static void setActive(engine::SceneObject* object, bool active);
  void setConstraints(engine::BodyConstraints constraints) const;
  void setEngineSoundCeiling(float ceiling) const;

  // Which reward is still owed for each of the four unlock buttons, for scripts.
  bool arrowreward = true;
  bool streeingreward = true;
  bool hornreward = true;
  bool camerareward = true;

  // The editor fields, operations, DelayedCalls and state that both twins register under the same
  // names; each twin adds its own (the snow one its snow buses) and its instance.
  template <class T>
  static void bindShared(engine::Binder<T>& b) {
    using R = RouteController;
    b.template shares<R>()
        .field("bus", &R::bus)
        .field("busgate", &R::busgate)
        .field("busgatemesh", &R::busgatemesh)
        .field("thiredperson", &R::thiredperson)
        .field("thiredpersonobj", &R::thiredpersonobj)
        .field("playerRoof", &R::playerRoof)
        .field("playerFront", &R::playerFront)
        .field("playerBack", &R::playerBack)
        .field("player", &R::player)
        .field("canvas", &R::canvas)
        .field("Vexocamera", &R::Vexocamera)
        .field("blckpanel", &R::blckpanel)
        .field("internetpannel", &R::internetpannel)
        .field("Driver", &R::Driver)
        .field("pickposition", &R::pickposition)
        .field("Dropposition", &R::Dropposition)
        .field("levels", &R::levels)
        .field("instruction", &R::instruction)
        .field("startposition", &R::startposition)
        .field("Thiredpersonposition", &R::Thiredpersonposition)
        .field("cutscene", &R::cutscene)
        .field("Pickcutscene", &R::Pickcutscene)
        .field("Dropcutscene", &R::Dropcutscene)
        .field("Pickpeople", &R::Pickpeople)
        .field("hornbtn", &R::hornbtn)
        .field("arrowbtn", &R::arrowbtn)
        .field("streeingbtn", &R::streeingbtn)
        .field("camerabtn", &R::camerabtn)
        .field("pausepannel", &R::pausepannel)
        .field("completepannel", &R::completepannel)
        .field("arrows", &R::arrows)
        .field("streeings", &R::streeings)
        .field("nextbtn", &R::nextbtn)
        .field("Mudp", &R::Mudp)
        .field("waterp", &R::waterp)
        .field("Doorbtn", &R::Doorbtn)
        .field("levelindex", &R::levelindex)
        .field("busindex", &R::busindex)
        .field("Roof", &R::Roof)
        .field("Top", &R::Top)
        .field("Back", &R::Back)
        .field("Counter", &R::Counter)
        .field("N", &R::N)
        .field("check", &R::check)
        .field("emoji", &R::emoji)
        .field("emoji1", &R::emoji1)
        .field("emoji2", &R::emoji2)
        .field("horn", &R::horn)
        .field("horn1", &R::horn1)
        .field("Checkpoint", &R::Checkpoint)
        .field("Checkpoint1", &R::Checkpoint1)
        .field("Checkpoint2", &R::Checkpoint2)
        .field("doorOpen", &R::doorOpen)
        .field("doorClose", &R::doorClose)
        .field("doorBoard", &R::doorBoard)
        .op("Skip", &R::Skip)
        .op("dely1", &R::dely1)
        .op("okay", &R::okay)
        .op("inter", &R::inter)
        .op("rewarded", &R::rewarded)
        .op("Pause_Bus", &R::Pause_Bus)
        .op("resume_Bus", &R::resume_Bus)
        .op("resume_Bus1", &R::resume_Bus1)
        .op("restart_Bus", &R::restart_Bus)
        .op("restart", &R::restart)
        .op("Home_Bus", &R::Home_Bus)
        .op("Complete_Bus", &R::Complete_Bus)
        .op("Next_Bus", &R::Next_Bus)
        .op("hornon", &R::hornon)
        .op("hornoff", &R::hornoff)
        .op("hornon1", &R::hornon1)
        .op("hornoff1", &R::hornoff1)
        .op("soundon", &R::soundon)
        .op("soundoff", &R::soundoff)
        .op("arrow", &R::arrow)
        .op("steering", &R::steering)
        .op("camerachange", &R::camerachange)
        .op("blackpanelfalldely", &R::blackpanelfalldely)
        .property("arrowreward", [](const T& c) { return engine::json(c.arrowreward); })
        .property("streeingreward", [](const T& c) { return engine::json(c.streeingreward); })
        .property("hornreward", [](const T& c) { return engine::json(c.hornreward); })
        .property("camerareward", [](const T& c) { return engine::json(c.camerareward); });
  }

 private:
  void setUp();
  void playIntro(const RouteIntro& intro);
  void unlockWithReward(bool& owed, engine::SceneObject* button, void (RouteController::*effect)());
  void enableHorn();
  void touchButtons();
  void steeringWheel();
  void changeCamera();
  void blackOut();
  // The bus back on the road where it passed the last marker (its start point before the first),
  // upright and at rest, behind the black-out.
  void putBusBack();

  const RouteMode& mode_;
  BusRecovery stranding_;
  // Where the bus goes on from after a fall, once it has passed a marker.
  std::optional<engine::Pose> recovery_;
};

}  // namespace game
