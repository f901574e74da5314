/*
 * Moves a group of people along a two-leg path between their places and a bus, each position
 * worked out from the time elapsed rather than added up frame by frame. The first activation
 * gathers the children, their paths and their starting times; every activation then resets them
 * through restart. onFrame advances the shared clock elapsed_ and passes each unfinished walker to
 * advance, which places, turns, shows or hides it. Walkers hold raw pointers to the children, so
 * stillHere is asked before one is used.
 */
#include "game/route/CutsceneWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"

namespace game {

namespace {

float flatDistance(engine::Vec3 a, engine::Vec3 b) {
  return std::hypot(b.x - a.x, b.z - a.z);
}

engine::Vec3 lerp(engine::Vec3 a, engine::Vec3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The way from one degree heading to another the short way round, in degrees.
float turnBetween(float from, float to) {
  // From 350 to 10 this gives 20, not -340.
  return std::remainder(to - from, 360.0f);
}

}  // namespace

void CutsceneWalk::bind(engine::Binder<CutsceneWalk>& b) {
  using C = CutsceneWalk;
  b.field("door", &C::door)
      .field("inside", &C::inside)
      .field("boarding", &C::boarding)
      .field("speed", &C::speed)
      .field("gap", &C::gap)
      .field("delay", &C::delay)
      .field("turnSpeed", &C::turnSpeed)
      .field("ground", &C::ground)
      .property("duration", [](const C& c) { return engine::json(c.duration()); });
}

void CutsceneWalk::gather() {
  gathered_ = true;
  route_ = ground ? engine::routeAround(*ground) : nullptr;
  for (const auto& child : object().children()) {
    Walker w;
    w.object = child.get();
    // These are the untouched resting places, which is why gathering happens once: after a walk
    // the children may stand elsewhere.
    w.place = child->position();
    w.facing = child->rotation().y;
    const engine::Vec3 from = boarding ? w.place : inside, to = boarding ? inside : w.place;
    w.way[0] = from;
    w.way[1] = door;
    w.way[2] = to;
    w.legs[0] = flatDistance(w.way[0], w.way[1]);
    w.legs[1] = flatDistance(w.way[1], w.way[2]);
    walkers_.push_back(w);
  }
  // Nearest the door first on, farthest first off: no one walks through another's way in the queue.
  std::stable_sort(walkers_.begin(), walkers_.end(), [this](const Walker& a, const Walker& b) {
    const float wayA = a.legs[0] + a.legs[1], wayB = b.legs[0] + b.legs[1];
    return boarding ? wayA < wayB : wayA > wayB;
  });
  // With the default 0.2 and 0.6 the first three leave at 0.2, 0.8 and 1.4 seconds.
  for (std::size_t i = 0; i < walkers_.size(); ++i) walkers_[i].setsOff = delay + gap * static_cast<float>(i);
}

float CutsceneWalk::duration() const {
  float last = 0;
  const float pace = std::max(speed, 0.01f);
  // The last to set off need not be the last to finish, so all are compared: at 1.5 m/s, 6 m from
  // 0.2 s ends at 4.2 s, but 3 m from 0.8 s ends at 2.8 s.
  for (const Walker& w : walkers_) last = std::max(last, w.setsOff + (w.legs[0] + w.legs[1]) / pace);
  return last;
}

void CutsceneWalk::onActivate() {
  if (!gathered_) gather();
  restart();
}

bool CutsceneWalk::stillHere(const Walker& w) const {
  // One taken away (destroyed) is no longer among the children, and is not touched again.
  for (const auto& child : object().children()) {
    // Only the addresses are compared until one matches, as w.object may point to something
    // already gone.
    if (child.get() == w.object) return !child->destroyed();
  }
  return false;
}

void CutsceneWalk::restart() {
  elapsed_ = 0;
  for (Walker& w : walkers_) {
    if (!stillHere(w)) continue;
    w.done = false;
    w.heading = w.facing;
    // Boarding, they wait at their places; getting off, no one is out before it steps out.
    if (boarding) {
      w.object->setPosition(onGround(w.place));
      w.object->setRotation({0, w.facing, 0});
    }
    w.object->setActive(boarding);
  }
}

engine::Vec3 CutsceneWalk::onGround(engine::Vec3 local) const {
  if (!route_) return local;
  const engine::Vec3 origin = object().worldPosition();
  const engine::Vec3 at = origin + object().worldRotation().rotate({local.x, 0, local.z});
  // With the origin at 10, the ground at 12 and a local height of 0.5 the result is 2.5, which is
  // 12.5 in the world.
  return {local.x, route_->groundAt(at.x, at.z) - origin.y + local.y, local.z};
}

void CutsceneWalk::onFrame() {
  const float dt = engine().clock().deltaTime();
  if (dt <= 0) return;
  elapsed_ += dt;
  for (Walker& w : walkers_) {
    if (!w.done && stillHere(w)) advance(w, dt);
  }
}

void CutsceneWalk::advance(Walker& w, float dt) {
  const float along = (elapsed_ - w.setsOff) * speed;
  if (along <= 0) return;
  const float length = w.legs[0] + w.legs[1];
  const float maxTurn = turnSpeed * dt;
  engine::Vec3 at = w.way[2];
  float heading = w.facing;
  if (along >= length) {
    if (boarding) {
      // Through the door: gone into the bus.
      w.object->setActive(false);
      w.done = true;
      return;
    }
    // At its place, it turns the way it stands there.
    w.done = std::fabs(turnBetween(w.heading, w.facing)) <= maxTurn;
  } else {
    const bool first = along < w.legs[0];
    const engine::Vec3 from = w.way[first ? 0 : 1], to = w.way[first ? 1 : 2];
    const float leg = first ? w.legs[0] : w.legs[1];
    // With legs of 3 m and 1 m, 3.5 m along is halfway down the second.
    at = leg > 1e-4f ? lerp(from, to, (first ? along : along - w.legs[0]) / leg) : to;
    if (leg > 1e-4f) heading = std::atan2(to.x - from.x, to.z - from.z) * 180.0f / std::numbers::pi_v<float>;
  }
  // A walker at its place was marked done only if the turn left fits in this one step, so it ends
  // on its facing.
  w.heading += std::clamp(turnBetween(w.heading, heading), -maxTurn, maxTurn);
  w.object->setPosition(onGround(at));
  w.object->setRotation({0, w.heading, 0});
  // Comes after the placing, so that one getting off first appears on its way and not where it
  // last stood.
  if (!w.object->activeSelf()) w.object->setActive(true);
}

}  // namespace game
