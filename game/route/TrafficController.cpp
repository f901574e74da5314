#include "game/route/TrafficController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"
#include "game/route/RouteController.h"
#include "game/route/TrafficVehicle.h"

namespace game {

namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;
// Metres of lane a vehicle comes in only where it is clear of others, and of the road's ends it keeps
// off.
constexpr float kClearLane = 25.0f;
constexpr float kRoadEnd = 4.0f;
// Metres about a bridge's gap that a closed bridge keeps clear.
constexpr float kBridgeApron = 10.0f;
// Seconds of game time between two vehicles coming in once the road is filled.
constexpr float kSpawnEvery = 0.5f;

bool active(const engine::SceneObject* object) {
  return object && object->activeInHierarchy();
}

bool anyActive(const std::vector<engine::SceneObject*>& objects) {
  return std::any_of(objects.begin(), objects.end(), [](const engine::SceneObject* o) { return active(o); });
}

engine::Vec3 flatForward(const engine::SceneObject& object) {
  const engine::Vec3 f = object.worldRotation().rotate({0, 0, 1});
  const float length = std::hypot(f.x, f.z);
  return length > 1e-5f ? engine::Vec3{f.x / length, 0, f.z / length} : engine::Vec3{0, 0, 1};
}

}  // namespace

void TrafficController::bind(engine::Binder<TrafficController>& b) {
  using C = TrafficController;
  b.field("controller", &C::controller)
      .field("cars", &C::cars)
      .field("ahead", &C::ahead)
      .field("behind", &C::behind)
      .field("comeAhead", &C::comeAhead)
      .field("comeBehind", &C::comeBehind)
      .field("shotReach", &C::shotReach)
      .field("bridgeReach", &C::bridgeReach)
      .field("stuckSeconds", &C::stuckSeconds)
      .field("offLaneMetres", &C::offLaneMetres)
      .property("onRoad", [](const C& c) { return engine::json(c.onRoad()); });
}

RouteController* TrafficController::level() const {
  return controller ? controller->getComponent<RouteController>() : nullptr;
}

int TrafficController::onRoad() const {
  return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Car& c) { return c.active; }));
}

void TrafficController::onStart() {
  pool_.clear();
  for (engine::SceneObject* object : cars) {
    if (!object || !object->body) continue;
    Car car;
    car.object = object;
    car.vehicle.length = object->body->size.z;
    car.vehicle.width = object->body->size.x;
    object->traffic.emplace();
    if (const auto* kind = object->getComponent<TrafficVehicle>()) {
      object->traffic->acceleration = kind->acceleration;
      object->traffic->deceleration = kind->deceleration;
      object->traffic->turningRadius = kind->turningRadius;
    }
    if (object->activeSelf()) object->setActive(false);
    pool_.push_back(car);
  }
}

std::uint32_t TrafficController::next() {
  // A small generator of our own, the same on every platform (the standard's distributions are not).
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

float TrafficController::unit() {
  return static_cast<float>(next() >> 8) / 16777216.0f;
}

void TrafficController::reset() {
  for (Car& car : pool_) {
    if (car.active) remove(car);
  }
  filled_ = false;
  sinceSpawn_ = 0;
}

void TrafficController::setGlow(engine::SceneObject* object, float glow) {
  if (!object) return;
  if (object->visual) object->visual->glow = glow;
  for (const auto& child : object->children()) setGlow(child.get(), glow);
}

void TrafficController::remove(Car& car) {
  car.active = false;
  if (car.object->activeSelf()) car.object->setActive(false);
}

void TrafficController::place(Car& car, const TrafficPlanner& planner, float along, int way, float speed) {
  engine::SceneObject& object = *car.object;
  const float cruise =
      object.getComponent<TrafficVehicle>() ? object.getComponent<TrafficVehicle>()->cruise : 10.0f;
  // Each driver a little slower or faster than the next, never over the road's limit.
  car.vehicle.cruise = std::min(planner.route().traffic.speed, cruise) * (0.8f + 0.2f * unit());
  car.vehicle.along = along;
  car.vehicle.way = way;
  car.stuck = car.offLane = 0;
  const engine::Vec3 at = planner.lanePoint(along, way, car.vehicle.width);
  const engine::Vec3 forward = planner.route().forwardAt(along) * static_cast<float>(way);
  object.setPosition({at.x, at.y + object.body->size.y / 2, at.z});
  object.setRotation({0, std::atan2(forward.x, forward.z) * kDegrees, 0});
  const float start = std::min(speed, car.vehicle.cruise);
  object.body->velocity = forward * start;
  object.traffic->aim = planner.lanePoint(along + static_cast<float>(way) * 10, way, car.vehicle.width);
  object.traffic->speed = start;
  object.traffic->speedNow = start;
  car.active = true;
  object.setActive(true);
}

bool TrafficController::outOfSight(engine::Vec3 place) const {
  // The view follows the bus from behind and looks ahead: out of it well behind the bus, or far off.
  const float dx = place.x - busAt_.x, dz = place.z - busAt_.z;
  const float distance = std::hypot(dx, dz);
  const float onward = dx * busForward_.x + dz * busForward_.z;
  return (distance > 40.0f && onward < -15.0f) || distance > 160.0f;
}

void TrafficController::spawn(const TrafficPlanner& planner, float busAt, bool anywhere,
                              const std::vector<Zone>& closed) {
  const engine::Route& route = planner.route();
  Car* free = nullptr;
  // Which of the free vehicles comes: any of them, by the seed.
  std::vector<Car*> idle;
  for (Car& car : pool_) {
    if (!car.active) idle.push_back(&car);
  }
  if (idle.empty()) return;
  free = idle[next() % idle.size()];
  const int way = (next() & 1) ? 1 : -1;
  float along = 0;
  if (anywhere) {
    along = busAt - behind + unit() * (ahead + behind);
    if (std::abs(along - busAt) < comeBehind) return;
  } else if (next() % 3 == 0) {
    along = busAt - behind + unit() * (behind - comeBehind);
  } else {
    along = busAt + comeAhead + unit() * (ahead - comeAhead);
  }
  if (along < kRoadEnd + 10 || along > route.length() - kRoadEnd - 10) return;
  for (const Zone& z : closed) {
    if (along > z.from && along < z.to) return;
  }
  for (const Car& other : pool_) {
    if (other.active && other.vehicle.way == way && std::abs(other.vehicle.along - along) < kClearLane)
      return;
  }
  const engine::Vec3 at = planner.lanePoint(along, way, free->vehicle.width);
  if (!anywhere && !outOfSight(at)) return;
  place(*free, planner, along, way, route.traffic.speed);
}

void TrafficController::onFrame() {
  RouteController* c = level();
  engine::SceneObject* levelObject = c ? c->levelObject(c->levels) : nullptr;
  const engine::Route* route = active(levelObject) ? engine::routeAround(*levelObject) : nullptr;
  if (levelObject != levelObject_) {
    reset();
    levelObject_ = levelObject;
    if (route)
      state_ =
          (route->traffic.seed * 2654435761u) ^ static_cast<std::uint32_t>(c->levelindex + 1) ^ 0x9e3779b9u;
    if (state_ == 0) state_ = 1;
  }
  if (!route || route->traffic.perKm <= 0 || !c->player || route->road.size() < 2) {
    reset();
    return;
  }
  const float dt = engine().clock().deltaTime();
  if (dt <= 0) return;
  evening_ = route->timeOfDay == engine::TimeOfDay::Evening;
  const TrafficPlanner planner(*route);
  const engine::SceneObject& bus = *c->player;
  busAt_ = bus.worldPosition();
  busForward_ = flatForward(bus);
  busAlong_ = route->distanceOf(busAt_);
  const engine::Vec3 busSize = bus.body ? bus.body->size : engine::Vec3{2.5f, 3, 11};
  const TrafficPlanner::Footprint footprint =
      planner.footprintOf(busAt_, busForward_, busSize.z, busSize.x, busAlong_);
  const engine::Vec3 roadForward = route->forwardAt(busAlong_);
  const int busWay = busForward_.x * roadForward.x + busForward_.z * roadForward.z >= 0 ? 1 : -1;
  const float busSpeed = bus.vehicle ? std::abs(bus.vehicle->speed) : 0.0f;

  // What is closed now: a bridge the bus is about to cross or on, a stop while its cut-scene plays,
  // the bus's start while the intro does; and the road's ends.
  std::vector<Zone> closed;
  std::vector<TrafficPlanner::Hold> holds{{kRoadEnd, -1}, {route->length() - kRoadEnd, 1}};
  for (const engine::River& river : route->rivers) {
    if (!river.bridge) continue;
    if (busAlong_ > river.gapFrom - bridgeReach && busAlong_ < river.gapTo + bridgeReach) {
      closed.push_back({river.gapFrom - kBridgeApron, river.gapTo + kBridgeApron});
    }
  }
  std::vector<Zone> shots;
  const auto shotAbout = [&](float at) { shots.push_back({at - shotReach, at + shotReach}); };
  const auto markerAlong = [&](const char* name) {
    const engine::SceneObject* m = levelObject->findChild(name);
    return m ? route->distanceOf(m->worldPosition()) : busAlong_;
  };
  if (const auto* pick = c->atLevel(c->Pickcutscene); pick && active(*pick))
    shotAbout(markerAlong("PickMarker"));
  if (const auto* drop = c->atLevel(c->Dropcutscene); drop && active(*drop))
    shotAbout(markerAlong("DropMarker"));
  // The intro looks about the bus's start; the black-out before a stop's cut-scene (or after a fall) is
  // where the shot about the bus is cleared, unseen.
  if (anyActive(c->cutscene) || active(c->blckpanel)) shotAbout(busAlong_);
  for (const Zone& z : closed) {
    holds.push_back({z.from, 1});
    holds.push_back({z.to, -1});
  }
  for (const Zone& z : shots) {
    holds.push_back({z.from, 1});
    holds.push_back({z.to, -1});
    closed.push_back(z);
  }

  // Where each is now, and which go: out of the stretch about the bus, in a shot, or stuck and unseen.
  std::vector<TrafficPlanner::Vehicle> moving;
  for (Car& car : pool_) {
    if (!car.active) continue;
    if (!car.object->activeInHierarchy()) {
      car.active = false;
      continue;
    }
    const engine::Vec3 at = car.object->worldPosition();
    float right = 0;
    car.vehicle.along = planner.alongNear(at, car.vehicle.along - 15, car.vehicle.along + 15, &right);
    const float along = car.vehicle.along;
    const float lane = static_cast<float>(car.vehicle.way) *
                       TrafficPlanner::laneOffset(route->at(along).width, car.vehicle.width);
    car.offLane = std::abs(right - lane) > offLaneMetres ? car.offLane + dt : 0;
    const engine::TrafficDrive& drive = *car.object->traffic;
    car.stuck = drive.speed > 2 && drive.speedNow < 0.5f ? car.stuck + dt : 0;
    const bool far = along < busAlong_ - behind || along > busAlong_ + ahead;
    const bool inShot = std::any_of(shots.begin(), shots.end(),
                                    [&](const Zone& z) { return along > z.from && along < z.to; });
    const bool stuck = car.stuck > stuckSeconds || car.offLane > 4.0f;
    // The road's start lies behind where the bus starts, out of view: there they drive off it. At its
    // far end they stand until unseen.
    const bool atStart = along < kRoadEnd + 2 && car.vehicle.way < 0;
    const bool atEnd = along > route->length() - kRoadEnd - 2 && car.vehicle.way > 0;
    if (far || inShot || atStart || ((stuck || atEnd) && outOfSight(at))) {
      remove(car);
      continue;
    }
    moving.push_back(car.vehicle);
  }

  // Each drives on its plan.
  std::size_t k = 0;
  for (Car& car : pool_) {
    if (!car.active) continue;
    const TrafficPlanner::Vehicle& me = moving[k++];
    // The bus holds up those behind it on its own way whether or not it reaches into their lane: no
    // one passes it on the inside; on the other way only where it reaches into their lane.
    const bool busAhead = me.way == busWay && busSpeed > 1.0f;
    TrafficPlanner::Footprint seen = footprint;
    if (busAhead) {
      seen.rightFrom = std::min(seen.rightFrom, -route->at(me.along).width);
      seen.rightTo = std::max(seen.rightTo, route->at(me.along).width);
    }
    engine::TrafficDrive& drive = *car.object->traffic;
    const TrafficPlanner::Plan plan = planner.plan(me, drive.speedNow, moving, &seen, holds);
    drive.aim = plan.aim;
    drive.speed = plan.speed;
    const bool braking = plan.speed < drive.speedNow - 0.3f || (plan.speed < 0.1f && drive.speedNow < 1.0f);
    setGlow(car.object->findChild("BrakeLights"), braking ? 1.0f : 0.0f);
    setGlow(car.object->findChild("Headlights"), evening_ ? 1.0f : 0.0f);
  }

  // New ones up to the road's share, out of view, with a pause between them once it is filled.
  const int wanted =
      std::min(static_cast<int>(pool_.size()),
               static_cast<int>(std::lround(route->traffic.perKm * (ahead + behind) / 1000.0f)));
  sinceSpawn_ += dt;
  if (!filled_) {
    for (int tries = 0; tries < 40 && onRoad() < wanted; ++tries) spawn(planner, busAlong_, true, closed);
    filled_ = true;
    sinceSpawn_ = 0;
  } else if (onRoad() < wanted && sinceSpawn_ >= kSpawnEvery) {
    sinceSpawn_ = 0;
    // A few places tried, as one may be in view or beside another.
    const int before = onRoad();
    for (int tries = 0; tries < 6 && onRoad() == before; ++tries) spawn(planner, busAlong_, false, closed);
  }
}

}  // namespace game
