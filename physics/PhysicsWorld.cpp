#include "physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Route.h"
#include "engine/SceneObject.h"
#include "physics/BusVehicle.h"
#include "physics/CharacterController.h"
#include "physics/JointChainSolver.h"
#include "physics/TerrainCollider.h"
#include "physics/TrafficCar.h"

namespace physics {

namespace {

using engine::Quat;
using engine::SceneObject;
using engine::Shape;
using engine::Vec3;

// How far below its surface a plane or a road reaches.
constexpr float kGroundDepth = 1.0f;
// Solver passes of a joint after the joints have been solved at once (physics/JointChainSolver):
// enough to settle the contacts around them.
constexpr int kJointIterations = 10;
constexpr btScalar kJointErp = 0.8f;

struct Pose {
  Vec3 position;
  Quat rotation;
};

Pose worldPose(const SceneObject& object) {
  return {object.worldPosition(), object.worldRotation()};
}

// The world pose of objects under the same parent, one after the other (a bridge's segments, a
// level's markers), reuses the parent's: within a pass over the world nothing moves a parent.
class ParentPoses {
 public:
  Pose of(const SceneObject& object) {
    Pose pose{object.position(), Quat::fromEuler(object.rotation())};
    const SceneObject* parent = object.parent();
    if (!parent || !parent->parent()) return pose;
    if (parent != parent_) {
      parent_ = parent;
      pose_ = worldPose(*parent);
    }
    return {pose_.position + pose_.rotation.rotate(pose.position), pose_.rotation * pose.rotation};
  }
  const Pose& parentOf(const SceneObject& object) {
    if (object.parent() != parent_) {
      parent_ = object.parent();
      pose_ = worldPose(*parent_);
    }
    return pose_;
  }

 private:
  const SceneObject* parent_ = nullptr;
  Pose pose_;
};

btTransform toBullet(const Pose& pose) {
  const Quat& q = pose.rotation;
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                     btVector3(pose.position.x, pose.position.y, pose.position.z));
}

Vec3 toVec3(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

bool isBelow(const SceneObject& object, const SceneObject& top) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (o == &top) return true;
  }
  return false;
}

bool finite(Vec3 v) {
  return std::isfinite(v.x + v.y + v.z);
}

bool finite(const Pose& pose) {
  const Quat& q = pose.rotation;
  return finite(pose.position) && std::isfinite(q.w + q.x + q.y + q.z);
}

// One sum of everything a step moves: a NaN or an infinity anywhere (or values so large that they
// add up to one) leaves it non-finite. Cheaper than a test per value, on every body every step.
bool finite(const btRigidBody& rigid) {
  const btTransform& t = rigid.getWorldTransform();
  const btMatrix3x3& basis = t.getBasis();
  const btVector3 sum =
      t.getOrigin() + basis[0] + basis[1] + basis[2] + rigid.getLinearVelocity() + rigid.getAngularVelocity();
  return std::isfinite(sum.x() + sum.y() + sum.z());
}

// The radius of the largest sphere about the shape's centre that lies inside it: what a body can move
// in one step before the swept test is needed (see the class comment).
btScalar innerRadius(Shape shape, Vec3 size) {
  const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
  switch (shape) {
    case Shape::Sphere:
      return std::max({x, y, z});
    case Shape::Capsule:
      return std::max(x, z);
    case Shape::Cylinder:
      return std::min(x, y);
    case Shape::Ramp:
      // Its slope runs through its centre: half its thinnest size is about the sphere of its lower half.
      return std::min({x, y, z}) / 2;
    case Shape::Box:
    case Shape::Plane:
    case Shape::Road:
      break;
  }
  return std::min({x, y, z});
}

// The collision shape of a body or volume; what owns it keeps the parts of a compound too. The loader
// has refused sizes that are not above 0 (but the height of the flat shapes, which is not used).
std::unique_ptr<btCollisionShape> makeShape(Shape shape, Vec3 size,
                                            std::vector<std::unique_ptr<btCollisionShape>>& parts) {
  const btVector3 half(size.x / 2, size.y / 2, size.z / 2);
  switch (shape) {
    case Shape::Box:
      return std::make_unique<btBoxShape>(half);
    case Shape::Cylinder:
      return std::make_unique<btCylinderShape>(half);
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(std::max({half.x(), half.y(), half.z()}));
    case Shape::Capsule: {
      const btScalar radius = std::max(half.x(), half.z());
      return std::make_unique<btCapsuleShape>(radius, std::max<btScalar>(2 * half.y() - 2 * radius, 0));
    }
    case Shape::Ramp: {
      // A wedge rising along +z: its floor spans the whole size, its top edge is the far one.
      auto hull = std::make_unique<btConvexHullShape>();
      for (const btScalar x : {-half.x(), half.x()}) {
        hull->addPoint(btVector3(x, -half.y(), -half.z()), false);
        hull->addPoint(btVector3(x, -half.y(), half.z()), false);
        hull->addPoint(btVector3(x, half.y(), half.z()), false);
      }
      hull->recalcLocalAabb();
      return hull;
    }
    case Shape::Plane:
    case Shape::Road: {
      // Flat ground whose surface is the object's height, reaching some way below it.
      auto slab = std::make_unique<btBoxShape>(btVector3(half.x(), kGroundDepth / 2, half.z()));
      auto compound = std::make_unique<btCompoundShape>(false, 1);
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -kGroundDepth / 2, 0)),
                              slab.get());
      parts.push_back(std::move(slab));
      return compound;
    }
  }
  return std::make_unique<btBoxShape>(half);
}

}  // namespace

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  JointChainSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

struct PhysicsWorld::Body {
  SceneObject* object = nullptr;  // null once dropped
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> rigid;
  btTransform lastFinite;
  // What Bullet's activation state is while nothing is wrong: a body that may sleep (a jointed one, a
  // bus) or one that never does.
  int awake = DISABLE_DEACTIVATION;
  bool dynamic = false;
  bool frozen = false;     // held where it is: by its constraints, or off the world (below)
  bool fallen = false;     // below the floor, until game code places it
  bool offGround = false;  // held by a joint: the routes' ground does not touch it (see setOffGround)
  bool traffic = false;    // a traffic car's: driven by physics/TrafficCar, heard by no volume
};

struct PhysicsWorld::Volume {
  SceneObject* object = nullptr;  // null once dropped
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  std::unique_ptr<btCollisionShape> shape;
  btCollisionObject probe;
};

struct PhysicsWorld::Link {
  SceneObject* a;
  SceneObject* b;
  std::unique_ptr<btTypedConstraint> constraint;
};

struct PhysicsWorld::Report {
  SceneObject* receiver;
  engine::TriggerPhase phase;
  SceneObject* other;
};

PhysicsWorld::PhysicsWorld(engine::Engine& engine) : engine_(engine), bullet_(std::make_unique<Bullet>()) {
  bullet_->world.setGravity(btVector3(0, -kGravity, 0));
  // Only what moves has its bounds found again each step: a static is placed once (or by game code,
  // which wakes it for the step that moves it), so the hundreds of a level's scenery rest in the
  // broadphase's tree of fixed things and cost a step nothing until something comes near them.
  bullet_->world.setForceUpdateAllAabbs(false);
  // Six passes of the solver hold the longest bridge together under the bus as well as Bullet's ten.
  bullet_->world.getSolverInfo().m_numIterations = 6;
}

PhysicsWorld::~PhysicsWorld() {
  characters_.clear();
  vehicles_.clear();
  cars_.clear();
  grounds_.clear();
  for (auto& link : joints_) bullet_->world.removeConstraint(link->constraint.get());
  for (auto& body : bodies_) {
    if (body->object) bullet_->world.removeRigidBody(body->rigid.get());
  }
}

void PhysicsWorld::attach() {
  if (attached_) return;
  attached_ = true;
  engine_.addListener(static_cast<engine::ObjectListener&>(*this));
  engine_.addListener(static_cast<engine::FrameListener&>(*this));
}

void PhysicsWorld::detach() {
  if (!attached_) return;
  attached_ = false;
  engine_.removeListener(static_cast<engine::ObjectListener&>(*this));
  engine_.removeListener(static_cast<engine::FrameListener&>(*this));
}

std::size_t PhysicsWorld::bodyCount() const {
  return static_cast<std::size_t>(
      std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->object != nullptr; }));
}

std::size_t PhysicsWorld::volumeCount() const {
  return static_cast<std::size_t>(
      std::count_if(volumes_.begin(), volumes_.end(), [](const auto& v) { return v->object != nullptr; }));
}

const CharacterController* PhysicsWorld::characterOf(const SceneObject& object) const {
  for (const auto& c : characters_) {
    if (&c->object() == &object) return c.get();
  }
  return nullptr;
}

void PhysicsWorld::wakeAll() {
  for (Body* body : moving_) {
    if (body->object && !body->frozen) body->rigid->activate(true);
  }
}

std::size_t PhysicsWorld::awakeCount() const {
  return static_cast<std::size_t>(std::count_if(moving_.begin(), moving_.end(), [](const Body* b) {
    return b->object != nullptr && b->rigid->isActive();
  }));
}

Vec3 PhysicsWorld::angularVelocity(const SceneObject& object) const {
  const auto it = bodyByObject_.find(&object);
  return it == bodyByObject_.end() ? Vec3{} : toVec3(it->second->rigid->getAngularVelocity());
}

void PhysicsWorld::setVelocity(const SceneObject& object, Vec3 linear, Vec3 angular) {
  const auto it = bodyByObject_.find(&object);
  if (it == bodyByObject_.end() || !it->second->dynamic) return;
  btRigidBody& rigid = *it->second->rigid;
  rigid.setLinearVelocity(btVector3(linear.x, linear.y, linear.z));
  rigid.setAngularVelocity(btVector3(angular.x, angular.y, angular.z));
  rigid.activate(true);
}

float PhysicsWorld::floorHeight() {
  if (floorKnown_) return floor_;
  float lowest = std::numeric_limits<float>::infinity();
  for (const auto& body : bodies_) {
    if (!body->object || body->dynamic) continue;
    btVector3 min, max;
    body->rigid->getAabb(min, max);
    lowest = std::min(lowest, static_cast<float>(min.y()));
  }
  for (const auto& ground : grounds_) lowest = std::min(lowest, ground->lowest());
  floor_ = lowest - kFloorDepth;
  if (!std::isfinite(floor_)) floor_ = -std::numeric_limits<float>::infinity();
  floorKnown_ = true;
  return floor_;
}

void PhysicsWorld::addBody(SceneObject& object) {
  const engine::RigidBody& data = *object.body;
  auto body = std::make_unique<Body>();
  body->object = &object;
  body->shape = makeShape(data.shape, data.size, body->parts);
  const bool flat = data.shape == Shape::Plane || data.shape == Shape::Road;
  body->dynamic = !flat && data.mass > 0;
  const btScalar mass = body->dynamic ? data.mass : 0;
  btVector3 inertia(0, 0, 0);
  if (body->dynamic) body->shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->shape.get(), inertia);
  info.m_startWorldTransform = toBullet(worldPose(object));
  body->rigid = std::make_unique<btRigidBody>(info);
  body->rigid->setUserPointer(body.get());
  body->lastFinite = info.m_startWorldTransform;
  const bool traffic = body->dynamic && object.traffic && !object.vehicle;
  if (traffic) {
    // Floated on the road by its drive: the world's gravity would only press it into a ground it
    // never touches; and its turn is set every step, so Bullet's gyroscopic terms would only cost.
    body->rigid->setFlags((body->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                          ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body->rigid->setGravity(btVector3(0, 0, 0));
  }
  if (body->dynamic) {
    body->rigid->setActivationState(DISABLE_DEACTIVATION);
    body->rigid->setLinearVelocity(btVector3(data.velocity.x, data.velocity.y, data.velocity.z));
    const btScalar inner = innerRadius(data.shape, data.size);
    body->rigid->setCcdSweptSphereRadius(inner);
    body->rigid->setCcdMotionThreshold(inner);
  } else {
    floorKnown_ = false;
  }
  body->traffic = traffic;
  bullet_->world.addRigidBody(body->rigid.get());
  if (body->dynamic) moving_.push_back(body.get());
  if (!data.joints.empty()) jointed_.push_back(body.get());
  bodyByObject_[&object] = body.get();
  bodies_.push_back(std::move(body));
  linkJoints(*bodies_.back());
  if (traffic) {
    Body& added = *bodies_.back();
    cars_.push_back(std::make_unique<TrafficCar>(*added.rigid, object));
    // It rides over the ground and a bridge's planks rather than on them.
    setOffGround(added, true);
    for (Body* other : moving_) {
      if (other->object && other->offGround && !other->traffic && other != &added)
        added.rigid->setIgnoreCollisionCheck(other->rigid.get(), true);
    }
  }
  if (object.vehicle && bodies_.back()->dynamic) {
    vehicles_.push_back(std::make_unique<BusVehicle>(bullet_->world, *bodies_.back()->rigid, object));
    bodies_.back()->awake = ACTIVE_TAG;
  }
}

const TerrainCollider* PhysicsWorld::groundOf(const SceneObject& routeObject) const {
  for (const auto& ground : grounds_) {
    if (&ground->object() == &routeObject) return ground.get();
  }
  return nullptr;
}

const BusVehicle* PhysicsWorld::vehicleOf(const SceneObject& object) const {
  for (const auto& vehicle : vehicles_) {
    if (&vehicle->object() == &object) return vehicle.get();
  }
  return nullptr;
}

PhysicsWorld::Body* PhysicsWorld::bodyOf(const SceneObject* object) {
  const auto it = bodyByObject_.find(object);
  return it == bodyByObject_.end() ? nullptr : it->second;
}

void PhysicsWorld::linkJoints(Body& added) {
  for (const engine::Joint& joint : added.object->body->joints) {
    if (Body* other = bodyOf(joint.to)) link(added, joint, *other);
  }
  for (Body* body : jointed_) {
    if (!body->object || body == &added) continue;
    for (const engine::Joint& joint : body->object->body->joints) {
      if (joint.to == added.object) link(*body, joint, added);
    }
  }
}

void PhysicsWorld::link(Body& a, const engine::Joint& joint, Body& b) {
  if (!a.dynamic && !b.dynamic) return;
  // The anchor is in a's coordinates; b holds the same point of the world where it is now.
  const btTransform& ta = a.rigid->getWorldTransform();
  const btTransform& tb = b.rigid->getWorldTransform();
  const btVector3 pivotA(joint.anchor.x, joint.anchor.y, joint.anchor.z);
  const btVector3 pivotB = tb.inverse() * (ta * pivotA);
  std::unique_ptr<btTypedConstraint> constraint;
  if (joint.axis) {
    const btVector3 axisA = btVector3(joint.axis->x, joint.axis->y, joint.axis->z).normalized();
    const btVector3 axisB = tb.getBasis().transpose() * (ta.getBasis() * axisA);
    constraint = std::make_unique<btHingeConstraint>(*a.rigid, *b.rigid, pivotA, pivotB, axisA, axisB);
  } else {
    constraint = std::make_unique<btPoint2PointConstraint>(*a.rigid, *b.rigid, pivotA, pivotB);
  }
  constraint->setOverrideNumSolverIterations(kJointIterations);
  constraint->setParam(BT_CONSTRAINT_ERP, kJointErp);
  bullet_->world.addConstraint(constraint.get(), true);
  // A jointed structure (a bridge) sleeps once it has come to rest, so that its steps cost nothing
  // until something moves it again: a body striking it, a bus rolling onto it, a placement, a joint
  // let go.
  for (Body* side : {&a, &b}) {
    if (side->dynamic && !side->object->vehicle) {
      side->rigid->forceActivationState(ACTIVE_TAG);
      side->awake = ACTIVE_TAG;
    }
  }
  joints_.push_back(std::make_unique<Link>(Link{a.object, b.object, std::move(constraint)}));
  for (Body* side : {&a, &b}) {
    if (side->dynamic) setOffGround(*side, true);
    for (const auto& car : cars_) {
      if (Body* carBody = bodyOf(&car->object()))
        carBody->rigid->setIgnoreCollisionCheck(side->rigid.get(), true);
    }
  }
}

void PhysicsWorld::setOffGround(Body& body, bool off) {
  if (body.offGround == off) return;
  body.offGround = off;
  for (const auto& ground : grounds_) {
    for (const btCollisionObject* part : {ground->terrain(), ground->road()}) {
      if (part) body.rigid->setIgnoreCollisionCheck(part, off);
    }
  }
}

void PhysicsWorld::addVolume(SceneObject& object) {
  auto volume = std::make_unique<Volume>();
  volume->object = &object;
  volume->shape = makeShape(object.trigger->shape, object.trigger->size, volume->parts);
  volume->probe.setCollisionShape(volume->shape.get());
  volume->probe.setWorldTransform(toBullet(worldPose(object)));
  volumes_.push_back(std::move(volume));
}

void PhysicsWorld::addRoute(SceneObject& object) {
  auto ground = std::make_unique<TerrainCollider>(bullet_->world, object);
  for (const std::string& problem : ground->problems())
    engine_.log().error(fmt::format("physics: the route of \"{}\" is left without part of its ground: {}",
                                    object.path(), problem));
  for (Body* body : moving_) {
    if (!body->object || !body->offGround) continue;
    for (const btCollisionObject* part : {ground->terrain(), ground->road()}) {
      if (part) body->rigid->setIgnoreCollisionCheck(part, true);
    }
  }
  grounds_.push_back(std::move(ground));
  floorKnown_ = false;
}

void PhysicsWorld::drop(SceneObject& object) {
  // Nothing of the world is about an object with no physics data: most of a scene's objects leave
  // with nothing to look up.
  if (!object.body && !object.trigger && !object.walker && !object.route) return;
  // A bus's wheels act on its body: they go before it; so does a traffic car's drive.
  std::erase_if(vehicles_, [&](const auto& vehicle) { return &vehicle->object() == &object; });
  std::erase_if(cars_, [&](const auto& car) { return &car->object() == &object; });
  // The cars that ride over a leaving plank forget it (they ride over none of the statics).
  if (Body* leaving = bodyOf(&object); leaving && leaving->dynamic) {
    for (const auto& car : cars_) {
      if (Body* carBody = bodyOf(&car->object()))
        carBody->rigid->setIgnoreCollisionCheck(leaving->rigid.get(), false);
    }
  }
  // Joints first: Bullet's constraints point at the bodies they hold.
  std::vector<Body*> letGo;
  std::erase_if(joints_, [&](const std::unique_ptr<Link>& link) {
    if (link->a != &object && link->b != &object) return false;
    for (SceneObject* side : {link->a, link->b}) {
      if (Body* held = bodyOf(side)) {
        held->rigid->activate(true);
        letGo.push_back(held);
      }
    }
    bullet_->world.removeConstraint(link->constraint.get());
    return true;
  });
  // A body no joint holds any more meets the ground again.
  for (Body* body : letGo) {
    const bool held = std::any_of(joints_.begin(), joints_.end(), [&](const std::unique_ptr<Link>& link) {
      return link->a == body->object || link->b == body->object;
    });
    if (!held) setOffGround(*body, false);
  }
  // The bodies that ignore a route's ground forget it before it goes.
  for (const auto& ground : grounds_) {
    if (&ground->object() != &object) continue;
    for (Body* body : moving_) {
      if (!body->object || !body->offGround) continue;
      for (const btCollisionObject* part : {ground->terrain(), ground->road()}) {
        if (part) body->rigid->setIgnoreCollisionCheck(part, false);
      }
    }
  }
  if (const auto it = bodyByObject_.find(&object); it != bodyByObject_.end()) {
    Body& body = *it->second;
    bullet_->world.removeRigidBody(body.rigid.get());
    body.object = nullptr;
    if (!body.dynamic) floorKnown_ = false;
    bodyByObject_.erase(it);
    dropped_ = true;
  }
  std::erase_if(quiet_, [&](const Quiet& q) { return q.object == &object; });
  std::erase(fallen_, &object);
  for (auto& volume : volumes_) {
    if (volume->object == &object) {
      volume->object = nullptr;
      dropped_ = true;
    }
  }
  std::erase_if(characters_, [&](const auto& c) { return &c->object() == &object; });
  if (std::erase_if(grounds_, [&](const auto& g) { return &g->object() == &object; }) > 0)
    floorKnown_ = false;
  // The engine reports the exits this owes (it keeps the overlaps our reports made); nothing to tell.
  std::erase_if(touches_, [&](const Touch& t) { return t.volume == &object || t.body == &object; });
  if (object.walker || object.body) holdersKnown_ = false;
}

void PhysicsWorld::compact() {
  if (!dropped_) return;
  dropped_ = false;
  const auto gone = [](const Body* b) { return b->object == nullptr; };
  std::erase_if(moving_, gone);
  std::erase_if(jointed_, gone);
  std::erase_if(bodies_, [](const auto& b) { return b->object == nullptr; });
  std::erase_if(volumes_, [](const auto& v) { return v->object == nullptr; });
}

bool PhysicsWorld::tracked(const SceneObject* object) const {
  if (!object || !object->activeInHierarchy()) return false;
  const auto has = [object](const auto& entry) { return entry->object == object; };
  return bodyByObject_.count(object) > 0 || std::any_of(volumes_.begin(), volumes_.end(), has) ||
         std::any_of(characters_.begin(), characters_.end(),
                     [object](const auto& c) { return &c->object() == object; });
}

void PhysicsWorld::objectLeaving(SceneObject& object) {
  drop(object);
}

bool PhysicsWorld::holdsBelow(const SceneObject& object) {
  if (!holdersKnown_) {
    holders_.clear();
    const auto hold = [this](const SceneObject* below) {
      for (const SceneObject* o = below; o && holders_.insert(o).second; o = o->parent()) {
      }
    };
    for (const auto& body : bodies_) hold(body->object);
    for (const auto& c : characters_) hold(&c->object());
    holdersKnown_ = true;
  }
  return holders_.contains(&object);
}

void PhysicsWorld::objectActivated(SceneObject& object) {
  if (object.walker || object.body) holdersKnown_ = false;
  if (object.walker) {
    characters_.push_back(std::make_unique<CharacterController>(object, bullet_->world, kGravity));
  } else if (object.body) {
    addBody(object);
  }
  if (object.trigger) addVolume(object);
  if (object.route) addRoute(object);
}

void PhysicsWorld::objectDeactivated(SceneObject& object) {
  drop(object);
}

void PhysicsWorld::objectPlaced(SceneObject& object) {
  if (writing_ || !holdsBelow(object)) return;
  placeBodies(object);
  for (auto& c : characters_) {
    if (isBelow(c->object(), object) && !c->placed())
      reportNonFinite(c->object(), "was placed at a non-finite place");
  }
  for (auto& vehicle : vehicles_) {
    if (isBelow(vehicle->object(), object)) vehicle->placed();
  }
}

void PhysicsWorld::placeBodies(SceneObject& object) {
  // The object and everything below it is where game code put it now, at rest. A place that is not
  // a number moves nothing: the next step writes the body's own place back over it. Found from the
  // object down, as game code places a few small things (a figure's limbs, a car) every frame.
  if (const auto it = bodyByObject_.find(&object); it != bodyByObject_.end()) {
    Body* body = it->second;
    const Pose pose = worldPose(*body->object);
    if (finite(pose)) {
      body->rigid->setWorldTransform(toBullet(pose));
      body->lastFinite = body->rigid->getWorldTransform();
      if (!body->dynamic) floorKnown_ = false;
    } else {
      reportNonFinite(*body->object, "was placed at a non-finite place");
    }
    body->rigid->setLinearVelocity(btVector3(0, 0, 0));
    body->rigid->setAngularVelocity(btVector3(0, 0, 0));
    body->rigid->clearForces();
    body->rigid->activate(true);
    body->object->body->velocity = {};
    body->fallen = false;
  }
  for (const auto& child : object.children()) placeBodies(*child);
}

void PhysicsWorld::beforeFrame(engine::Engine& engine) {
  compact();
  const auto due = static_cast<std::int64_t>(std::floor(engine.clock().gameTime() / kStep + 1e-6));
  if (stepsDue_ < 0) stepsDue_ = due;
  const std::int64_t count = std::min<std::int64_t>(due - stepsDue_, kMaxStepsPerFrame);
  stepsDue_ = due;
  for (std::int64_t i = 0; i < count; ++i) step();
}

void PhysicsWorld::syncBodies() {
  for (Body* body : moving_) {
    if (!body->object) continue;
    const engine::RigidBody& data = *body->object->body;
    const bool frozen = data.constraints == engine::BodyConstraints::FreezeAll || body->fallen;
    btRigidBody& rigid = *body->rigid;
    if (frozen) {
      // Held where its object is, with nothing carried over when it is let go.
      if (const Pose pose = worldPose(*body->object); finite(pose)) rigid.setWorldTransform(toBullet(pose));
      rigid.setLinearVelocity(btVector3(0, 0, 0));
      rigid.setAngularVelocity(btVector3(0, 0, 0));
      rigid.clearForces();
      body->object->body->velocity = {};
    }
    if (body->frozen && !frozen) rigid.activate(true);
    body->frozen = frozen;
    rigid.setLinearFactor(frozen ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    rigid.setAngularFactor(frozen || data.freezeRotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    if (data.freezeRotation) rigid.setAngularVelocity(btVector3(0, 0, 0));
  }
}

bool PhysicsWorld::keepFinite(Body& body) {
  btRigidBody& rigid = *body.rigid;
  if (finite(rigid)) {
    body.lastFinite = rigid.getWorldTransform();
    return false;
  }
  rigid.setWorldTransform(body.lastFinite);
  rigid.setInterpolationWorldTransform(body.lastFinite);
  rigid.setLinearVelocity(btVector3(0, 0, 0));
  rigid.setAngularVelocity(btVector3(0, 0, 0));
  rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rigid.clearForces();
  // Bullet takes a body whose bounds are not numbers out of the simulation for good; and its contacts
  // keep their last impulses to start the next step from, which would bring the values back.
  if (rigid.getActivationState() == DISABLE_SIMULATION) rigid.forceActivationState(body.awake);
  rigid.activate(true);
  bullet_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigid.getBroadphaseHandle(),
                                                                     &bullet_->dispatcher);
  for (auto& vehicle : vehicles_) {
    if (&vehicle->object() == body.object) vehicle->placed();
  }
  reportNonFinite(*body.object, "had a non-finite place or velocity");
  return true;
}

void PhysicsWorld::reportNonFinite(const SceneObject& object, const char* what) {
  auto it = std::find_if(quiet_.begin(), quiet_.end(), [&](const Quiet& q) { return q.object == &object; });
  if (it == quiet_.end()) it = quiet_.insert(quiet_.end(), Quiet{&object, 0});
  if (steps_ >= it->until) {
    engine_.log().error(
        fmt::format("physics: \"{}\" {}; it is back at its last finite place, at rest", object.path(), what));
  }
  it->until = steps_ + kQuietSteps;
}

void PhysicsWorld::writeBack() {
  const auto dt = static_cast<btScalar>(kStep);
  ParentPoses parents;
  writing_ = true;
  for (Body* body : moving_) {
    if (!body->object) continue;
    btRigidBody& rigid = *body->rigid;
    engine::RigidBody& data = *body->object->body;
    const bool restored = keepFinite(*body);
    if (body->frozen && !restored) {
      const Pose pose = worldPose(*body->object);
      rigid.setLinearVelocity(btVector3(0, 0, 0));
      rigid.setAngularVelocity(btVector3(0, 0, 0));
      // A frozen body follows its object, unless game code put that somewhere that is not a number.
      if (finite(pose)) {
        rigid.setWorldTransform(toBullet(pose));
        continue;
      }
    }
    const btScalar drag = std::isfinite(data.drag) ? std::max(data.drag, 0.0f) : 0;
    const btScalar angularDrag = std::isfinite(data.angularDrag) ? std::max(data.angularDrag, 0.0f) : 0;
    rigid.setLinearVelocity(rigid.getLinearVelocity() / (1 + drag * dt));
    rigid.setAngularVelocity(rigid.getAngularVelocity() / (1 + angularDrag * dt));
    data.velocity = toVec3(rigid.getLinearVelocity());

    // The scene keeps places relative to the parent.
    const btTransform& t = rigid.getWorldTransform();
    const btQuaternion r = t.getRotation();
    Pose local{toVec3(t.getOrigin()), Quat{static_cast<float>(r.w()), static_cast<float>(r.x()),
                                           static_cast<float>(r.y()), static_cast<float>(r.z())}};
    SceneObject& object = *body->object;
    if (object.parent() && object.parent()->parent()) {
      const Pose& parent = parents.parentOf(object);
      const Quat inverse{parent.rotation.w, -parent.rotation.x, -parent.rotation.y, -parent.rotation.z};
      local.position = inverse.rotate(local.position - parent.position);
      local.rotation = inverse * local.rotation;
    }
    object.setPosition(local.position);
    if (!data.freezeRotation || restored) object.setRotation(local.rotation.toEuler());
    if (!body->fallen && t.getOrigin().y() < floorHeight()) {
      body->fallen = true;
      fallen_.push_back(&object);
    }
  }
  writing_ = false;
}

namespace {
struct TouchCollector : btCollisionWorld::ContactResultCallback {
  std::vector<const btCollisionObject*> found;
  // Statics touch no volume: the ground under every volume is not even tested. (A walker's collider
  // is kinematic, which Bullet's isStaticObject counts as static too: it is heard.)
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return (other->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) == 0 &&
           ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (point.getDistance() <= 0) {
      found.push_back(a->getCollisionObject());
      found.push_back(b->getCollisionObject());
    }
    return 0;
  }
};
}  // namespace

void PhysicsWorld::findTouches() {
  std::vector<Touch> now;
  std::vector<Report> reports;
  ParentPoses parents;
  // What volumes hear: the moving bodies, then the walkers.
  std::vector<std::pair<SceneObject*, const btCollisionObject*>> movers;
  for (Body* body : moving_) {
    if (body->object && !body->traffic) movers.emplace_back(body->object, body->rigid.get());
  }
  for (auto& c : characters_) movers.emplace_back(&c->object(), &c->collider());
  for (auto& volume : volumes_) {
    if (!volume->object) continue;
    volume->probe.setWorldTransform(toBullet(parents.of(*volume->object)));
    TouchCollector collector;
    bullet_->world.contactTest(&volume->probe, collector);
    for (const auto& [mover, collider] : movers) {
      if (isBelow(*volume->object, *mover)) continue;
      if (std::find(collector.found.begin(), collector.found.end(), collider) == collector.found.end())
        continue;
      const Touch touch{volume->object, mover};
      const bool known = std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) {
        return t.volume == touch.volume && t.body == touch.body;
      });
      const auto phase = known ? engine::TriggerPhase::Stay : engine::TriggerPhase::Enter;
      now.push_back(touch);
      reports.push_back({touch.volume, phase, touch.body});
      reports.push_back({touch.body, phase, touch.volume});
    }
  }
  for (const Touch& was : touches_) {
    const bool still = std::any_of(
        now.begin(), now.end(), [&](const Touch& t) { return t.volume == was.volume && t.body == was.body; });
    if (still) continue;
    reports.push_back({was.volume, engine::TriggerPhase::Exit, was.body});
    reports.push_back({was.body, engine::TriggerPhase::Exit, was.volume});
  }
  touches_ = std::move(now);
  // What the components do with a report may deactivate or destroy either side of a later one; those
  // are no longer tracked and their reports are skipped (the engine owes their exits).
  for (const Report& r : reports) {
    if (!tracked(r.receiver) || !tracked(r.other)) continue;
    engine_.reportTrigger(*r.receiver, r.phase, engine::TriggerContact{r.other, r.other->tag});
  }
}

void PhysicsWorld::driveVehicles() {
  const DriverAsk ask = askOf(engine_.input(), engine_.run().mobileControlMode);
  for (auto& vehicle : vehicles_) {
    SceneObject& object = vehicle->object();
    Ground ground;
    for (const Touch& touch : touches_) {
      if (touch.body == &object && touch.volume->trigger && touch.volume->trigger->surface)
        ground.add(*touch.volume->trigger->surface);
    }
    // The wheels that stood on a terrain in the last step: the ground holds the bus back by their share,
    // and keeps it under the ground's top speed once they are more than half of them.
    const std::vector<const btCollisionObject*>& under = vehicle->groundUnder();
    for (const auto& route : grounds_) {
      if (!route->terrain() || under.empty()) continue;
      const auto on = std::count(under.begin(), under.end(), route->terrain());
      if (on == 0) continue;
      const float share = static_cast<float>(on) / static_cast<float>(under.size());
      engine::Surface soft = route->offRoad();
      soft.rollingResistance *= share;
      if (share <= 0.5f) soft.topSpeed = 0;
      ground.add(soft);
    }
    vehicle->drive(ask, ground, object.body->constraints == engine::BodyConstraints::FreezeAll,
                   static_cast<float>(kStep));
  }
}

engine::GroundType PhysicsWorld::groundOf(const BusVehicle& vehicle) const {
  using engine::GroundType;
  // A wheel is in a soft volume when the point just above where it touches the ground is: the route
  // scenes lay their zones on the road's surface, with their floor at its height.
  constexpr float kAboveContact = 0.25f;
  const std::vector<const btCollisionObject*>& under = vehicle.groundUnder();
  const std::vector<BusVehicle::Contact>& contacts = vehicle.contactsUnder();
  std::array<int, static_cast<std::size_t>(GroundType::Water) + 1> count{};
  for (std::size_t i = 0; i < under.size() && i < contacts.size(); ++i) {
    if (!under[i]) continue;
    const BusVehicle::Contact& contact = contacts[i];
    GroundType kind = GroundType::None;
    for (const Touch& touch : touches_) {
      if (touch.body != &vehicle.object() || !touch.volume->trigger || !touch.volume->trigger->surface ||
          touch.volume->trigger->surface->ground == GroundType::None)
        continue;
      const auto volume = std::find_if(volumes_.begin(), volumes_.end(),
                                       [&](const auto& v) { return v->object == touch.volume; });
      if (volume == volumes_.end()) continue;
      const btTransform& pose = (*volume)->probe.getWorldTransform();
      const btVector3 local =
          pose.invXform(btVector3(contact.point.x, contact.point.y + kAboveContact, contact.point.z));
      btVector3 low, high;
      (*volume)->shape->getAabb(btTransform::getIdentity(), low, high);
      if (local.x() >= low.x() && local.y() >= low.y() && local.z() >= low.z() && local.x() <= high.x() &&
          local.y() <= high.y() && local.z() <= high.z()) {
        kind = std::max(kind, touch.volume->trigger->surface->ground);
      }
    }
    for (const auto& ground : grounds_) {
      if (kind != GroundType::None) break;
      const bool road = under[i] == ground->road(), land = under[i] == ground->terrain();
      if (!road && !land) continue;
      const engine::Route& route = *ground->object().route;
      if (const auto water = route.waterAt(contact.point.x, contact.point.z);
          water && contact.point.y < *water) {
        kind = GroundType::Water;
      } else if (land) {
        kind = route.terrainSettings.look == "snow" ? GroundType::Snow : GroundType::Grass;
      } else {
        const engine::RoadMesh& mesh = route.mesh;
        const auto corner = 3 * static_cast<std::size_t>(std::max(contact.triangle, 0));
        const engine::RoadSurface surface =
            corner < mesh.indices.size() && mesh.indices[corner] < mesh.surfaces.size()
                ? mesh.surfaces[mesh.indices[corner]]
                : engine::RoadSurface::Asphalt;
        switch (surface) {
          case engine::RoadSurface::Asphalt:
            kind = GroundType::Asphalt;
            break;
          case engine::RoadSurface::Gravel:
            kind = GroundType::Gravel;
            break;
          case engine::RoadSurface::Dirt:
            kind = GroundType::Dirt;
            break;
          case engine::RoadSurface::Snow:
            kind = GroundType::Snow;
            break;
        }
      }
    }
    if (kind == GroundType::None) kind = GroundType::Asphalt;
    ++count[static_cast<std::size_t>(kind)];
  }
  GroundType most = GroundType::None;
  for (std::size_t k = 1; k < count.size(); ++k) {
    if (count[k] > 0 && count[k] >= count[static_cast<std::size_t>(most)]) most = static_cast<GroundType>(k);
  }
  return most;
}

void PhysicsWorld::driveTraffic() {
  if (cars_.empty()) return;
  const engine::Route* route = nullptr;
  for (const auto& ground : grounds_) {
    if (ground->object().route) route = &*ground->object().route;
  }
  for (auto& car : cars_) {
    if (Body* body = bodyOf(&car->object()); body && !body->frozen && !body->fallen)
      car->drive(route, static_cast<float>(kStep));
  }
}

void PhysicsWorld::step() {
  compact();
  syncBodies();
  driveVehicles();
  driveTraffic();
  bullet_->world.stepSimulation(static_cast<btScalar>(kStep), 0, static_cast<btScalar>(kStep));
  ++steps_;
  writeBack();
  writing_ = true;
  for (auto& c : characters_) {
    if (c->held()) continue;
    if (!c->step(engine_.input(), static_cast<float>(kStep)))
      reportNonFinite(c->object(), "walked to a non-finite place");
    if (c->position().y < floorHeight()) {
      c->hold();
      fallen_.push_back(&c->object());
    }
  }
  writing_ = false;
  findTouches();
  for (auto& car : cars_) car->writeBack();
  // After the reports: a bus that a report froze reads at a standstill at once.
  for (auto& vehicle : vehicles_) {
    vehicle->writeBack(vehicle->object().body->constraints == engine::BodyConstraints::FreezeAll);
    vehicle->object().vehicle->groundType = groundOf(*vehicle);
  }
  findFalls();
}

void PhysicsWorld::findFalls() {
  if (fallen_.empty()) return;
  // What game code does about one fall may deactivate or destroy the object of a later one.
  const std::vector<SceneObject*> falls = std::move(fallen_);
  fallen_.clear();
  for (SceneObject* object : falls) {
    if (!tracked(object)) continue;
    const Vec3 at = object->worldPosition();
    engine_.log().info(
        fmt::format("physics: \"{}\" fell off the world at ({:.1f}, {:.1f}, {:.1f}), {} m below its ground",
                    object->path(), at.x, at.y, at.z, kFloorDepth));
    engine_.reportFall(*object);
  }
}

}  // namespace physics
