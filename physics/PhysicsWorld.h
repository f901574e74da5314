#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/EngineListeners.h"
#include "engine/Math.h"
#include "engine/Physics.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace physics {

class CharacterController;
class BusVehicle;
class TerrainCollider;
class TrafficCar;

// The physics world of the loaded scenes: a rigid body for every active object with body data, a
// volume for every active object with trigger data. Stepped in beforeFrame at a fixed step of game
// time, so the frame's components see the poses and trigger reports of the steps due by then; no
// step runs while the time scale is 0.
//
// Bodies with mass 0 are static colliders. A body frozen by its constraints stays where its object
// is, with no velocity; game code placing an object moves its body (and those below it) there, with
// no velocity. Drag is ours, not Bullet's (whose damping is clamped to 0..1): after every step each
// velocity is multiplied by 1 / (1 + drag * step), the angular one likewise by angularDrag, so a drag
// of 50 keeps about a half of the velocity per step and stops a body within a few frames.
//
// Volumes hear the bodies (mass above 0, frozen ones too) and the walkers that touch them, except
// the body of their own object or of an object above it; statics touch no volume. Every step, for
// every volume in the order the volumes became active and every touching body in the order the
// bodies did: enter on the first step of a touch, stay on every later one; then exit for the touches
// that ended. Each report goes to both objects through Engine::reportTrigger, naming the other one
// and its tag. A touch that ends because one side was deactivated is left to the engine, which
// reports that exit itself.
//
// A joint of a body's data holds it to the other object's body while both are in the world (a
// hinge when it has an axis, else a point the two turn about), made when the later of the two comes
// in, gone when either leaves; the two do not collide with each other. Between two statics there is
// none to make. The joints of a chain (a bridge's planks) are solved together, exactly, before the
// solver's passes (physics/JointChainSolver), so that a chain of planks under a bus gives by
// centimetres at its joints, not metres.
//
// An object with a route is the level's ground while it is active (physics/TerrainCollider): its
// terrain as a static height field, its road as a static triangle mesh. A bus's wheels ride whichever
// is higher under them; the wheels on the terrain hold it back as soft ground does, by their share of
// the wheels. A body held by a joint (a bridge's plank) does not touch that ground: a bridge hangs
// from its abutments over the gap the road leaves for it, and the ends of its planks, hinged at the
// road's edge, would otherwise be pushed about by the bank they lie on, at a cost every step. Let go
// by its last joint, it meets the ground again.
//
// An object with walker data is no rigid body: a CharacterController walks it, after the bodies have
// moved in each step, from the engine's input; volumes hear it like a body.
//
// A body whose object has a car controller is a bus (physics/BusVehicle), driven every step by the
// player's driving controls and keys and the soft ground its body touches (volumes with a surface),
// its speed, engine load, steering and wheels written back after the step, with what most of its
// wheels roll on: a soft volume's own ground (mud, water) where its volume holds the wheel, water
// below a river's surface, the road's surface on a route's road, grass or snow by the land's look on
// its terrain, and asphalt on any other collider (a plank, a yard's floor); a tie goes to the one
// named last in engine::GroundType.
//
// A body whose object carries a traffic drive (engine::TrafficDrive, put there by game code) is a
// traffic car (physics/TrafficCar): driven every step toward its lane's aim and speed, floated on the
// road of the active route, it meets the bus, the other cars and the scenery, but not the ground, a
// bridge's planks or the world's gravity, and no volume hears it.
//
// A dynamic body that moves more than its inner radius (the largest sphere about its centre that
// fits inside its shape) in one step is swept by Bullet's continuous collision detection: a step can
// then never carry it through the ground however fast it falls; a body that moves less cannot get
// deep enough into anything in one step to be pushed out of its far side.
//
// A pose or velocity that is no longer a number (a NaN or an infinity out of the solver) is caught
// after the step that made it, before anything reads it: the body is put back where it last was
// with finite values, at rest, and the log gets one error line naming the object, one for each
// incident rather than each step.
//
// The floor: a body or walker more than kFloorDepth below the lowest static collider of the world
// (the ground of the level that is active: the lowest point of its terrain, its river beds) has fallen
// off the world: off the edge of the land, or through it. It is reported once through
// Engine::reportFall, and held at rest where it is (as if frozen) until game code places it.
class PhysicsWorld final : public engine::ObjectListener, public engine::FrameListener {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr float kGravity = 9.8f;
  // More steps than this due in one frame (a long stall) are dropped rather than run at once.
  static constexpr int kMaxStepsPerFrame = 8;
  // Metres below the lowest ground that a falling body is taken to have left the world.
  static constexpr float kFloorDepth = 50.0f;
  // Steps a body must stay finite before a new non-finite value counts as a new incident.
  static constexpr int kQuietSteps = 60;

  explicit PhysicsWorld(engine::Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Registers with the engine / leaves it; the owner calls detach before the world goes if the
  // engine stays.
  void attach();
  void detach();

  // One fixed step and its trigger reports, whatever the clock says; beforeFrame calls it as due.
  void step();
  std::int64_t steps() const { return steps_; }

  // What the world holds now (for tests and benchmarks).
  std::size_t bodyCount() const;
  std::size_t volumeCount() const;
  std::size_t jointCount() const { return joints_.size(); }
  // The route objects whose ground is in the world, and the ground of one (null when it has none there).
  std::size_t routeCount() const { return grounds_.size(); }
  const TerrainCollider* groundOf(const engine::SceneObject& routeObject) const;
  // The controller that walks the object, null when it walks in no world.
  const CharacterController* characterOf(const engine::SceneObject& object) const;
  // Dynamic bodies that are not asleep.
  std::size_t awakeCount() const;
  // Wakes every dynamic body that is not frozen, as a body striking them would (for benchmarks, which
  // measure a step of bodies that move).
  void wakeAll();
  // The bus of an object with a car controller and a body in the world, else null.
  const BusVehicle* vehicleOf(const engine::SceneObject& object) const;
  // The body's angular velocity (radians per second), zero for an object with no body in the world.
  engine::Vec3 angularVelocity(const engine::SceneObject& object) const;
  // Sets the body's velocities as a blow would (for tests, which feed it values no solver should
  // give); nothing for an object with no body in the world.
  void setVelocity(const engine::SceneObject& object, engine::Vec3 linear, engine::Vec3 angular);
  // The height below which a body or walker has fallen off the world; -infinity with no static ground.
  float floorHeight();

  void objectLeaving(engine::SceneObject& object) override;
  void objectActivated(engine::SceneObject& object) override;
  void objectDeactivated(engine::SceneObject& object) override;
  void objectPlaced(engine::SceneObject& object) override;
  void beforeFrame(engine::Engine& engine) override;

 private:
  struct Bullet;
  struct Body;
  struct Volume;
  struct Touch {
    engine::SceneObject* volume;
    engine::SceneObject* body;
  };
  struct Report;
  struct Link;

  void addBody(engine::SceneObject& object);
  void addVolume(engine::SceneObject& object);
  void addRoute(engine::SceneObject& object);
  void drop(engine::SceneObject& object);
  void placeBodies(engine::SceneObject& object);
  Body* bodyOf(const engine::SceneObject* object);
  void linkJoints(Body& added);
  void link(Body& a, const engine::Joint& joint, Body& b);
  void setOffGround(Body& body, bool off);
  void compact();
  void syncBodies();
  void writeBack();
  void findTouches();
  bool tracked(const engine::SceneObject* object) const;
  // Whether a body, walker or bus of the world lies at or below the object: what a placing can move.
  bool holdsBelow(const engine::SceneObject& object);
  void driveVehicles();
  // What most of the bus's wheels touched in the step just run (engine::VehicleController::groundType).
  engine::GroundType groundOf(const BusVehicle& vehicle) const;
  void driveTraffic();
  bool keepFinite(Body& body);
  // Writes the error line of a non-finite value of the object, unless one was written for it within
  // the last kQuietSteps steps.
  void reportNonFinite(const engine::SceneObject& object, const char* what);
  void findFalls();

  engine::Engine& engine_;
  std::unique_ptr<Bullet> bullet_;
  // Every body, in the order the bodies became active; a dropped one stays (its object null) until the
  // next compact. A level's scenery adds hundreds of statics, which no step has to visit: the steps go
  // through the dynamic ones alone (in the same order), and an object's body is found by its object.
  std::vector<std::unique_ptr<Body>> bodies_;
  std::vector<Body*> moving_;
  std::vector<Body*> jointed_;  // the bodies whose data holds joints
  std::unordered_map<const engine::SceneObject*, Body*> bodyByObject_;
  bool dropped_ = false;  // something was dropped since the last compact
  std::vector<std::unique_ptr<Volume>> volumes_;
  std::vector<std::unique_ptr<Link>> joints_;
  std::vector<std::unique_ptr<CharacterController>> characters_;
  std::vector<Touch> touches_;
  std::vector<std::unique_ptr<BusVehicle>> vehicles_;
  std::vector<std::unique_ptr<TrafficCar>> cars_;
  std::vector<std::unique_ptr<TerrainCollider>> grounds_;
  std::vector<engine::SceneObject*> fallen_;  // this step's falls, reported at its end
  struct Quiet {
    const engine::SceneObject* object;
    std::int64_t until;  // the step from which a non-finite value is a new incident
  };
  std::vector<Quiet> quiet_;
  float floor_ = 0;
  bool floorKnown_ = false;
  std::int64_t steps_ = 0;
  std::int64_t stepsDue_ = -1;  // set from the game time at the first frame heard
  bool writing_ = false;
  bool attached_ = false;
  // Every object with a body, walker or bus of the world at or below it, made again after any of them
  // came or went: most placings are of objects with none (a person's limbs, the guide's arrow), which
  // it turns away at once, however many bodies the level has.
  std::unordered_set<const engine::SceneObject*> holders_;
  bool holdersKnown_ = false;
};

}  // namespace physics
