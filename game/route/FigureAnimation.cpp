#include "game/route/FigureAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace game {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// Slower than this over the ground is standing (a shuffle on the spot does not start a stride).
constexpr float kMoving = 0.15f;
// A move of more than this in one frame (at least a metre, or 10 m/s) was a placing, not a walk.
constexpr float kPlacedSpeed = 10.0f, kPlacedMetres = 1.0f;
// How the arms swing against the legs; how far the stance leans and slides onto one leg, and how far
// the person turns to look about.
constexpr float kArmShare = 0.7f;
constexpr float kLeanDegrees = 3.0f, kShiftMetres = 0.05f, kLookDegrees = 35.0f;

// The share of the way to a target a value eased at `rate` per second goes in `dt`.
float ease(float dt, float rate) {
  return 1.0f - std::exp(-rate * dt);
}

// Set only when it changes: at rest everything comes back to exactly its rest, and stays unset.
void turn(engine::SceneObject* joint, engine::Vec3 rotation) {
  if (joint && joint->rotation() != rotation) joint->setRotation(rotation);
}

void put(engine::SceneObject* part, engine::Vec3 position) {
  if (part && part->position() != position) part->setPosition(position);
}

}  // namespace

float FigureAnimation::strideAt(float speed) {
  return std::clamp(0.9f + 0.35f * speed, 1.0f, 2.4f);
}

float FigureAnimation::swingAt(float speed, float hip) {
  // Each leg sweeps its foot through 2 hip sin(swing) a step, two steps a stride.
  return std::asin(std::min(strideAt(speed) / (4.0f * hip), 0.7f)) * kDegrees;
}

void FigureAnimation::find() {
  found_ = true;
  stance_ = object().findChild("Stance");
  if (!stance_) return;
  const auto joint = [this](const char* name) {
    Joint j;
    j.object = stance_->findChild(name);
    if (j.object) j.rest = j.object->rotation();
    return j;
  };
  legL_ = joint("LegL");
  legR_ = joint("LegR");
  armL_ = joint("ArmL");
  armR_ = joint("ArmR");
  if (legL_.object && legL_.object->position().y > 0.1f) hip_ = legL_.object->position().y;
  // Each person fidgets in its own way, the same in every run: seeded by where it is in the scene.
  std::uint32_t h = 2166136261u;
  for (const char c : object().path()) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  random_ = h;
  nextMove_ = 1.0f + 3.0f * random();
}

float FigureAnimation::random() {
  random_ = random_ * 1664525u + 1013904223u;
  return static_cast<float>(random_ >> 8) / 16777216.0f;
}

void FigureAnimation::onActivate() {
  // Wherever it is put while away is not a walk.
  placed_ = false;
}

void FigureAnimation::onFrame() {
  if (!found_) find();
  const float dt = engine().clock().deltaTime();
  if (dt <= 0) return;
  const engine::Vec3 at = object().worldPosition();
  float moved = 0;
  if (placed_) {
    moved = std::hypot(at.x - last_.x, at.z - last_.z);
    if (moved > std::max(kPlacedMetres, kPlacedSpeed * dt)) moved = 0;
  }
  last_ = at;
  placed_ = true;
  walk(dt, moved);
  standAbout(dt);
  pose();
}

void FigureAnimation::walk(float dt, float moved) {
  speed_ += (moved / dt - speed_) * ease(dt, 12.0f);
  if (speed_ < 1e-3f) speed_ = 0;
  // The stride follows the ground itself, so the steps keep pace with it whatever the frame rate.
  phase_ = std::fmod(phase_ + kTwoPi * moved / strideAt(speed_), kTwoPi);
  const float target = speed_ > kMoving ? swingAt(speed_, hip_) : 0.0f;
  swing_ += (target - swing_) * ease(dt, 10.0f);
  if (target == 0 && swing_ < 0.5f) swing_ = 0;
}

void FigureAnimation::standAbout(float dt) {
  if (speed_ > kMoving) {
    // Walking: facing the way it goes, on both feet; it stands a while before it fidgets again.
    lookTo_ = 0;
    weightTo_ = 0;
    nextMove_ = std::max(nextMove_, 1.5f);
  } else if ((nextMove_ -= dt) <= 0) {
    // A look round (now and then back to the front) and the weight onto one leg or both.
    lookTo_ = random() < 0.3f ? 0.0f : (random() * 2.0f - 1.0f) * kLookDegrees;
    weightTo_ = std::floor(random() * 3.0f) - 1.0f;
    nextMove_ = 2.5f + 3.5f * random();
  }
  const float rate = speed_ > kMoving ? 8.0f : 2.5f;
  look_ += (lookTo_ - look_) * ease(dt, rate);
  if (std::fabs(lookTo_ - look_) < 0.05f) look_ = lookTo_;
  weight_ += (weightTo_ - weight_) * ease(dt, rate);
  if (std::fabs(weightTo_ - weight_) < 0.005f) weight_ = weightTo_;
}

void FigureAnimation::pose() {
  const float a = swing_ * std::sin(phase_);
  const auto swung = [](const Joint& j, float by) { turn(j.object, {j.rest.x + by, j.rest.y, j.rest.z}); };
  swung(legL_, a);
  swung(legR_, -a);
  swung(armL_, -kArmShare * a);
  swung(armR_, kArmShare * a);
  // Legs apart, the hips come down so that both feet stay on the ground.
  const float dip = hip_ * (1.0f - std::cos(a / kDegrees));
  turn(stance_, {0, look_, -weight_ * kLeanDegrees});
  put(stance_, {weight_ * kShiftMetres, -dip, 0});
}

}  // namespace game
