#pragma once

#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace engine {
struct Route;
}

namespace game {

class RouteController;

// Shows the player where to drive next, in a route scene. The next marker is, on foot, the bus's door;
// aboard, the pick-up until it is reached, then each checkpoint in turn not yet passed that is not
// behind the bus, then the drop-off. It points the minimap at it, stands the beacon on it (but on the
// door, a few metres off, where the column would fill the view and the boarding zone shows on the
// ground), lays the arrow on the road ahead of the bus pointing along the road towards it, and says how far
// the next stop (the pick-up, then the drop-off) lies along the road. It reads what the level
// controller on `controller` drives (the bus, the driver on foot, the level in play, the HUD, the
// cut-scenes and panels) and shows none of it while the HUD is off, a cut-scene plays, or the pause or
// completion panel is up.
class RouteGuide : public engine::Component {
 public:
  engine::SceneObject* controller = nullptr;
  engine::MinimapRef minimap;
  engine::ImageRef distance;  // a plate with the words on it
  engine::SceneObject* beacon = nullptr;
  engine::SceneObject* arrow = nullptr;
  engine::SceneObject* door = nullptr;  // where the driver boards, on the bus
  float arrowAhead = 30.0f;             // metres along the road from the bus
  // Metres over the road and degrees its tip is raised: the chase camera looks over the bus's roof
  // at the road some 40 m on, so the arrow floats above the road tilted to face it.
  float arrowLift = 2.6f;
  float arrowTilt = 35.0f;
  // The minimap's metres across while the driver walks to the door a few metres off; aboard, the
  // scene's own.
  float onFootMetres = 60.0f;
  // A checkpoint further than this behind the bus along the road was missed: the guide goes on.
  float missedBehind = 25.0f;

  static void bind(engine::Binder<RouteGuide>& b);

  void onStart() override;
  void onFrame() override;

  // The marker the player is sent to now, null when none shows.
  engine::SceneObject* next() const { return next_; }

  // How a distance along the road reads: "420 m", "1.2 km".
  static std::string metresText(float metres);

 private:
  RouteController* level() const;
  void update();
  void hide();
  void placeArrow(const engine::Route* route, const engine::SceneObject& bus, const engine::SceneObject& to);
  std::string stopText(const engine::Route* route, const engine::SceneObject& from,
                       const engine::SceneObject& level) const;

  engine::SceneObject* next_ = nullptr;
  float drivingMetres_ = 0;  // the minimap's own, read at the start
};

}  // namespace game
