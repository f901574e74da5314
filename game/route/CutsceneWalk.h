#pragma once

#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace engine {
struct Route;
}

namespace game {

// Walks the people of a stop's cut-scene, its object's children, in turn between their places and the
// bus's door, from the moment the cut-scene shows (each time it does) on the engine's clock. Boarding,
// each walks from its place (where its twin of the waiting group stood) to the door and a step in,
// where it goes out of sight; getting off, each comes out of the door to its place and turns the way
// it stands there. The one with the shortest way boards first, the one with the longest gets off first,
// `gap` seconds apart. Its object stands where the bus does, turned with it about the vertical only;
// the places, `door` and `inside` are in its frame, their heights above the ground of the route on
// `ground` (as given, without one). A person's limbs are its FigureAnimation's.
class CutsceneWalk : public engine::Component {
 public:
  engine::Vec3 door;    // the bus's door, on the ground outside it
  engine::Vec3 inside;  // a step into the bus past the door, up on its floor
  bool boarding = true;
  float speed = 1.5f;        // metres a second
  float gap = 0.6f;          // seconds between one setting off and the next
  float delay = 0.2f;        // seconds from the start to the first
  float turnSpeed = 360.0f;  // degrees a second a walker turns toward its way
  engine::SceneObject* ground = nullptr;

  static void bind(engine::Binder<CutsceneWalk>& b);

  void onActivate() override;
  void onFrame() override;

  // Seconds from the start until the last of them is through: in the bus, or at its place.
  float duration() const;
  float elapsed() const { return elapsed_; }

 private:
  struct Walker {
    engine::SceneObject* object = nullptr;
    engine::Vec3 place;  // in this object's frame, its height above the ground
    float facing = 0;    // its turn where it stands
    float setsOff = 0;
    engine::Vec3 way[3];
    float legs[2] = {0, 0};  // metres of each leg of the way, flat
    float heading = 0;
    bool done = false;
  };
  void gather();
  bool stillHere(const Walker& w) const;
  void restart();
  void advance(Walker& w, float dt);
  // A point of this object's frame with its height above the ground, set on the ground.
  engine::Vec3 onGround(engine::Vec3 local) const;

  std::vector<Walker> walkers_;
  bool gathered_ = false;
  const engine::Route* route_ = nullptr;
  float elapsed_ = 0;
};

}  // namespace game
