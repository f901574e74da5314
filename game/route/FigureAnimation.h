#pragma once

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Brings a person of the route scenes to life, by code and on the engine's clock. Walking, it swings
// the legs from their hips and the arms from their shoulders in step with how far the person went over
// the ground that frame, whatever moved it (the physics walking the driver, a CutsceneWalk): the
// faster, the longer the stride and the wider the swing that covers it, so that the feet keep pace with
// the ground, the body dipping as the legs part. Stopped, the limbs ease back to rest and stay there;
// standing, now and then the person turns to look about and shifts its weight.
//
// It moves the person's parts by name (tools/scenegen/art.py): "Stance", which holds the rest, and in
// it the joints "LegL", "LegR", "ArmL" and "ArmR"; a part the person lacks is left alone. Its own
// object is placed by whoever moves the person, never by it. Only a part whose pose changes is set, so
// a person at rest costs no placing at all.
class FigureAnimation : public engine::Component {
 public:
  static void bind(engine::Binder<FigureAnimation>&) {}

  void onActivate() override;
  void onFrame() override;

  // Metres of ground a whole cycle of two steps covers at `speed` m/s, and the swing either way of
  // rest, in degrees, of legs hanging `hip` metres that covers it.
  static float strideAt(float speed);
  static float swingAt(float speed, float hip);

  float speed() const { return speed_; }  // m/s over the ground, eased
  float swing() const { return swing_; }  // degrees the limbs swing either way of rest now
  float look() const { return look_; }    // degrees the stance is turned from the person's facing

 private:
  struct Joint {
    engine::SceneObject* object = nullptr;
    engine::Vec3 rest;  // its rotation in the scene
  };
  void find();
  void walk(float dt, float moved);
  void standAbout(float dt);
  void pose();
  float random();

  bool found_ = false;
  engine::SceneObject* stance_ = nullptr;
  Joint legL_, legR_, armL_, armR_;
  float hip_ = 0.84f;  // how high the hips are: the legs' length

  bool placed_ = false;  // `last_` holds where it was at the last frame
  engine::Vec3 last_;
  float speed_ = 0, swing_ = 0, phase_ = 0;
  // Standing about: the turn of the stance and the weight (-1 on the left leg, 1 on the right), each
  // easing toward where it is going, and the seconds until the next move.
  float look_ = 0, lookTo_ = 0, weight_ = 0, weightTo_ = 0, nextMove_ = 0;
  std::uint32_t random_ = 0;
};

}  // namespace game
