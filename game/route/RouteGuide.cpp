/*
 * Picks, frame by frame, the one marker the player should head for and passes it to the minimap,
 * the beacon, the arrow and the distance text. Start and frame run the same update, which first
 * decides whether guidance may show at all, then chooses the target, then refreshes the outputs
 * that are set. Of its own state it keeps only the chosen marker and the minimap scale saved at
 * start, so a change in the level shows at the next update. Distances follow the road where there
 * is a route and straight lines otherwise.
 */
#include "game/route/RouteGuide.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Route.h"
#include "engine/RouteLookup.h"
#include "engine/SceneObject.h"
#include "game/route/RouteController.h"

namespace game {

namespace {

// A level's markers in the order they are driven to; the checkpoints between the two stops.
constexpr std::string_view kPickUp = "PickMarker", kDropOff = "DropMarker";
constexpr std::string_view kCheckpoints[] = {"Checkpoint0", "Checkpoint1", "Checkpoint2"};

bool active(const engine::SceneObject* object) {
  return object && object->activeInHierarchy();
}

bool anyActive(const std::vector<engine::SceneObject*>& objects) {
  for (const engine::SceneObject* o : objects) {
    if (active(o)) return true;
  }
  return false;
}

// Drops the height and scales to length one; a nearly vertical vector has no heading left, so +z
// stands in and a division by zero is avoided.
engine::Vec3 flat(engine::Vec3 v) {
  const float length = std::hypot(v.x, v.z);
  return length > 1e-5f ? engine::Vec3{v.x / length, 0, v.z / length} : engine::Vec3{0, 0, 1};
}

// Degrees about the vertical, measured from +z towards +x: {0, 0, 1} gives 0 and {1, 0, 0} gives
// 90.
float yawOf(engine::Vec3 direction) {
  return std::atan2(direction.x, direction.z) * 180.0f / 3.14159265f;
}

// Skips an object already in the wanted state, so calling this every frame touches the scene only
// on a change.
void setActive(engine::SceneObject* object, bool on) {
  if (object && object->activeSelf() != on) object->setActive(on);
}

}  // namespace

void RouteGuide::bind(engine::Binder<RouteGuide>& b) {
  using C = RouteGuide;
  b.field("controller", &C::controller)
      .field("minimap", &C::minimap)
      .field("distance", &C::distance)
      .field("beacon", &C::beacon)
      .field("arrow", &C::arrow)
      .field("door", &C::door)
      .field("arrowAhead", &C::arrowAhead)
      .field("arrowLift", &C::arrowLift)
      .field("arrowTilt", &C::arrowTilt)
      .field("onFootMetres", &C::onFootMetres)
      .field("missedBehind", &C::missedBehind)
      .property("next", [](const C& c) { return engine::json(c.next_ ? c.next_->path() : std::string()); })
      // What the minimap centres on and points to, as the window reads them.
      .property("mapCentre",
                [](const C& c) { return engine::json(c.minimap ? c.minimap->minimap.centre : ""); })
      .property("mapTarget",
                [](const C& c) { return engine::json(c.minimap ? c.minimap->minimap.target : ""); });
}

// Drops the sign, so the caller has to word it. Metres or kilometres is chosen on the rounded
// value: 994 gives "990 m", while 996 rounds to 1000 and gives "1.0 km".
std::string RouteGuide::metresText(float metres) {
  const long tens = std::lround(std::abs(metres) / 10.0f) * 10;
  // Near, to the metre; then to ten metres; from a kilometre on, to a tenth of one.
  if (std::abs(metres) < 100.0f) return fmt::format("{} m", std::lround(std::abs(metres)));
  if (tens < 1000) return fmt::format("{} m", tens);
  return fmt::format("{:.1f} km", static_cast<double>(tens) / 1000.0);
}

RouteController* RouteGuide::level() const {
  return controller ? controller->getComponent<RouteController>() : nullptr;
}

void RouteGuide::onStart() {
  // Saved before the first update, which may put the on-foot value into the minimap; read later,
  // the scene's own scale could be lost.
  if (minimap) drivingMetres_ = minimap->minimap.metres;
  update();
}

void RouteGuide::onFrame() {
  update();
}

void RouteGuide::hide() {
  next_ = nullptr;
  setActive(minimap.object, false);
  setActive(distance.object, false);
  setActive(beacon, false);
  setActive(arrow, false);
}

void RouteGuide::update() {
  RouteController* c = level();
  engine::SceneObject* levelObject = c ? c->levelObject(c->levels) : nullptr;
  // The HUD shows the way only while the player drives or walks: not over a cut-scene or a panel.
  const bool playing = c && c->player && active(levelObject) && active(c->canvas) &&
                       !anyActive(c->cutscene) && !anyActive(c->Pickcutscene) &&
                       !anyActive(c->Dropcutscene) && !active(c->pausepannel) && !active(c->completepannel);
  if (!playing) return hide();
  engine::SceneObject& bus = *c->player;
  const engine::Route* route = engine::routeAround(*levelObject);
  const bool onFoot = active(c->thiredperson);

  engine::SceneObject* next = nullptr;
  if (onFoot) {
    next = door;
  } else {
    auto marker = [levelObject](std::string_view name) {
      engine::SceneObject* m = levelObject->findChild(name);
      return active(m) ? m : nullptr;
    };
    next = marker(kPickUp);
    const float busAt = route ? route->distanceOf(bus.worldPosition()) : 0.0f;
    for (std::string_view name : kCheckpoints) {
      if (next) break;
      engine::SceneObject* m = marker(name);
      // With the bus at 500 and missedBehind at 25, a checkpoint at 480 still counts and one at
      // 470 is skipped. Without a route there is nothing to compare, so the first active one is
      // taken.
      if (m && (!route || route->distanceOf(m->worldPosition()) >= busAt - missedBehind)) next = m;
    }
    if (!next) next = marker(kDropOff);
  }
  if (!next) return hide();
  next_ = next;

  if (minimap) {
    setActive(minimap.object, true);
    engine::UiMinimap& map = minimap->minimap;
    const engine::SceneObject* centre = onFoot ? c->thiredperson : &bus;
    if (std::string path = centre->path(); map.centre != path) map.centre = std::move(path);
    if (std::string path = next->path(); map.target != path) map.target = std::move(path);
    map.metres = onFoot ? onFootMetres : drivingMetres_;
  }
  if (beacon) {
    setActive(beacon, !onFoot);
    const engine::Vec3 at = next->worldPosition();
    if (beacon->position() != at) beacon->setPosition(at);
  }
  if (arrow) {
    setActive(arrow, !onFoot);
    if (!onFoot) placeArrow(route, bus, *next);
  }
  if (distance) {
    setActive(distance.object, true);
    const std::string words = stopText(route, onFoot ? *c->thiredperson : bus, *levelObject);
    if (distance->text != words) distance->text = words;
  }
}

void RouteGuide::placeArrow(const engine::Route* route, const engine::SceneObject& bus,
                            const engine::SceneObject& to) {
  const engine::Vec3 busAt = bus.worldPosition(), target = to.worldPosition();
  const engine::Vec3 facing = flat(bus.worldRotation().rotate({0, 0, 1}));
  engine::Vec3 place, direction;
  if (route && route->road.size() > 1) {
    // In front of the bus whichever way it faces along the road, pointing the way along the road the
    // target lies from there.
    const float along = route->distanceOf(busAt);
    const engine::Vec3 roadForward = route->forwardAt(along);
    const float facingOn = roadForward.x * facing.x + roadForward.z * facing.z >= 0 ? 1.0f : -1.0f;
    const float there = std::clamp(along + facingOn * arrowAhead, 0.0f, route->length());
    const float targetAt = route->distanceOf(target);
    // Judged from the arrow's own place, not the bus's: with the bus at 100 facing up the road,
    // the arrow stands at 130, so a target at 120 makes it point back.
    const float towards = targetAt >= there ? 1.0f : -1.0f;
    place = route->at(there).centre;
    direction = route->forwardAt(there) * towards;
  } else {
    // A level without road data lies flat at height 0: straight towards the target.
    place = {busAt.x + facing.x * arrowAhead, 0, busAt.z + facing.z * arrowAhead};
    direction = flat(target - place);
  }
  place.y += arrowLift;
  arrow->setPosition(place);
  arrow->setRotation({-arrowTilt, yawOf(direction), 0});
}

// Measures to the pick-up while its marker is active and to the drop-off after that, whether or
// not the drop-off shows; checkpoints are passed over. Empty when no stop is found.
std::string RouteGuide::stopText(const engine::Route* route, const engine::SceneObject& from,
                                 const engine::SceneObject& levelObject) const {
  const engine::SceneObject* pick = levelObject.findChild(kPickUp);
  const bool pickUp = active(pick);
  const engine::SceneObject* stop = pickUp ? pick : levelObject.findChild(kDropOff);
  if (!stop) return {};
  const engine::Vec3 a = from.worldPosition(), b = stop->worldPosition();
  float metres = 0;
  if (route) {
    // Signed: negative once the stop lies behind along the road. The straight-line distance below
    // can't be negative, so "back" appears only with a route.
    metres = route->distanceOf(b) - route->distanceOf(a);
  } else {
    metres = std::hypot(b.x - a.x, b.z - a.z);
  }
  const std::string name = pickUp ? "Pick-up" : "Drop-off";
  // Driven past: back along the road.
  if (metres < -5.0f) return fmt::format("{} {} back", name, metresText(metres));
  // A stop passed by up to 5 m reads as "0 m", not as back.
  return fmt::format("{} {}", name, metresText(std::max(metres, 0.0f)));
}

}  // namespace game
