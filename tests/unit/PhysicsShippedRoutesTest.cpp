// The shipped route levels' ground in the physics world, as the game runs it: along every level's road
// of both modes the bus stands on its four wheels on the road's triangles, never on the land laid in
// under them (which would hold it back as off the road), and off the road, beside it, on the land,
// not on the road (where no solid scenery stands to carry it instead).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "game/GameClasses.h"
#include "physics/BusVehicle.h"
#include "physics/PhysicsWorld.h"
#include "physics/TerrainCollider.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Where the level's static colliders stand (the solid scenery): x, z and the radius round them.
struct Standing {
  float x, z, radius;
};

void collectStanding(const SceneObject& object, std::vector<Standing>& out) {
  if (object.body && object.body->mass <= 0) {
    const Vec3 at = object.worldPosition();
    out.push_back({at.x, at.z, std::hypot(object.body->size.x, object.body->size.z) / 2});
  }
  for (const auto& child : object.children()) collectStanding(*child, out);
}

// A route scene running with the physics world, the driver aboard (its on-foot object off).
class RouteScene {
 public:
  explicit RouteScene(const std::string& scene) {
    game::registerGameClasses(registry_);
    log_.setStderr(false);
    engine_ = std::make_unique<engine::Engine>(
        registry_, log_,
        engine::EngineSettings{BUSGAME_SOURCE_DIR, data_.path(), {{scene, scene + ".json"}}});
    physics_ = std::make_unique<physics::PhysicsWorld>(*engine_);
    physics_->attach();
    engine_->start();
    engine_->runFrame();
    if (SceneObject* driver = engine_->scenes().findObject("ThirdPerson")) driver->setActive(false);
  }
  ~RouteScene() {
    physics_->detach();
    engine_.reset();
  }
  RouteScene(const RouteScene&) = delete;
  RouteScene& operator=(const RouteScene&) = delete;

  engine::SceneManager& scenes() { return engine_->scenes(); }
  physics::PhysicsWorld& physics() { return *physics_; }
  SceneObject& object(const std::string& path) {
    SceneObject* found = engine_->scenes().findObject(path);
    if (!found) throw std::runtime_error("no " + path);
    return *found;
  }

 private:
  testsupport::TempFolder data_{"shipped-routes"};
  engine::ClassRegistry registry_;
  engine::Log log_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<physics::PhysicsWorld> physics_;
};

TEST(ShippedRoutes, TheBusStandsOnTheRoadAllAlongEveryLevelAndOnTheLandBesideIt) {
  for (const char* scene : {"HolderBus", "HolderBusSnow"}) {
    RouteScene world(scene);
    SceneObject& levels = world.object("Levels");
    SceneObject& bus = world.object("Bus");
    for (const auto& level : levels.children()) {
      SCOPED_TRACE(std::string(scene) + " " + level->name());
      for (const auto& other : levels.children()) other->setActive(other.get() == level.get());
      // The level's volumes off: its stops and its end would take the bus over as it is set down there.
      for (const auto& child : level->children()) {
        if (child->trigger) child->setActive(false);
      }
      SceneObject* routeObject = level->findChild("Route");
      ASSERT_TRUE(routeObject && routeObject->route);
      const engine::Route& route = *routeObject->route;
      const physics::TerrainCollider* ground = world.physics().groundOf(*routeObject);
      ASSERT_NE(ground, nullptr);
      ASSERT_NE(ground->road(), nullptr);
      ASSERT_NE(ground->terrain(), nullptr);
      // The bus stands its height and clearance above the road.
      const float above = 1.6f + bus.vehicle->drive.groundClearance;
      std::vector<Standing> standing;
      collectStanding(*level, standing);
      // Whether a bus set down at (x, z), turned any way, may come to rest on something solid.
      const auto onScenery = [&standing](float x, float z) {
        return std::any_of(standing.begin(), standing.end(),
                           [&](const Standing& s) { return std::hypot(s.x - x, s.z - z) < s.radius + 6.5f; });
      };
      int onLand = 0, places = 0;
      for (float d = 15; d + 15 < route.length(); d += 20) {
        // Off the planks of a bridge: they are no part of the route's ground.
        bool nearGap = false;
        for (const engine::River& river : route.rivers) {
          nearGap = nearGap || (river.bridge && d > river.gapFrom - 12 && d < river.gapTo + 12);
        }
        if (nearGap) continue;
        for (const float across : {0.0f, 25.0f}) {
          const engine::RoadPoint p = route.at(d);
          const Vec3 forward = route.forwardAt(d);
          const Vec3 right{forward.z, 0, -forward.x};
          const Vec3 at = p.centre + right * across;
          const float y = across == 0 ? p.centre.y : route.terrain.heightAt(at.x, at.z);
          // Set down a little above the road, nose up or down with its grade, and left to settle.
          const float grade = (route.at(d + 3).centre.y - route.at(d - 3).centre.y) / 6;
          bus.setPosition({at.x, y + above + 0.1f, at.z});
          bus.setRotation({-std::atan(grade) * 180 / std::numbers::pi_v<float>,
                           std::atan2(forward.x, forward.z) * 180 / std::numbers::pi_v<float>, 0});
          bus.body->constraints = engine::BodyConstraints::None;
          for (int i = 0; i < 40; ++i) world.physics().step();
          const auto& under = world.physics().vehicleOf(bus)->groundUnder();
          for (const auto* wheel : under) {
            if (across == 0) {
              ++places;
              if (wheel == ground->terrain()) ++onLand;
              EXPECT_EQ(wheel, ground->road()) << "at " << d << " m";
            }
          }
          // Beside the road (unless another stretch of it, a hairpin's other leg or a side road, is
          // near): on the land, no wheel on the road; on rough land a wheel may hang in the air.
          float offset = 0;
          route.distanceOf(at, &offset);
          if (across != 0 && std::abs(offset) > 20 && !route.roadHeightAt(at.x, at.z) &&
              !onScenery(at.x, at.z)) {
            EXPECT_NE(std::count(under.begin(), under.end(), ground->terrain()), 0) << "beside " << d << " m";
            EXPECT_EQ(std::count(under.begin(), under.end(), ground->road()), 0) << "beside " << d << " m";
          }
        }
      }
      EXPECT_EQ(onLand, 0) << "of " << places << " wheels placed on the road";
    }
  }
}

}  // namespace
