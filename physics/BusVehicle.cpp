#include "physics/BusVehicle.h"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "physics/TerrainCollider.h"

namespace physics {

namespace {

constexpr float kGravity = 9.8f;
constexpr float kTwoPi = 6.28318530718f;
constexpr btScalar kWake = 0.3f;  // m/s of a bus that wakes a sleeping body under its wheels

// The rays of the wheels see every body with a contact response but the bus's own; what each ray
// hit is kept, in the order of the wheels, for the step's reaction on moving ground. A ray that meets
// a route's land first and its road within kRoadBelowLand further on rides the road: the land is laid
// in under the road, and where its cells reach a little above it (at a kerb, in a banked bend) the
// wheel is still on the road, not off it.
class GroundRays final : public btVehicleRaycaster {
 public:
  static constexpr btScalar kRoadBelowLand = 0.15f;

  GroundRays(btDynamicsWorld& world, const btRigidBody& chassis) : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& a, const btVector3& b, const btCollisionObject* skip, bool roadOnly)
          : ClosestRayResultCallback(a, b), skip_(skip), roadOnly_(roadOnly) {}
      // Bullet reports each hit nearer than the nearest so far: the last one is the nearest.
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& hit, bool normalInWorldSpace) override {
        triangle = hit.m_localShapeInfo ? hit.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(hit, normalInWorldSpace);
      }
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == skip_ || !other->hasContactResponse()) return false;
        if (roadOnly_ && other->getUserIndex() != TerrainCollider::kRoadMark) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* skip_;
      bool roadOnly_;
      int triangle = -1;
    } closest(from, to, &chassis_, false);
    world_.rayTest(from, to, closest);
    if (closest.hasHit() && closest.m_collisionObject->getUserIndex() == TerrainCollider::kLandMark) {
      const btVector3 down = (to - from).normalized();
      // No further than the ray reaches: a road beyond it is out of the spring's reach as ever.
      const btVector3 beyond =
          closest.m_hitPointWorld + down * std::min(kRoadBelowLand, (to - closest.m_hitPointWorld).length());
      Closest road(closest.m_hitPointWorld - down * kRoadBelowLand, beyond, &chassis_, true);
      world_.rayTest(road.m_rayFromWorld, beyond, road);
      if (road.hasHit()) {
        closest.m_collisionObject = road.m_collisionObject;
        closest.m_hitPointWorld = road.m_hitPointWorld;
        closest.m_hitNormalWorld = road.m_hitNormalWorld;
        closest.m_closestHitFraction =
            static_cast<btScalar>((road.m_hitPointWorld - from).length() / (to - from).length());
        closest.triangle = road.triangle;
      }
    }
    const btRigidBody* body = closest.hasHit() ? btRigidBody::upcast(closest.m_collisionObject) : nullptr;
    hits.push_back(body);
    triangles.push_back(body ? closest.triangle : -1);
    if (!body) return nullptr;
    result.m_hitPointInWorld = closest.m_hitPointWorld;
    result.m_hitNormalInWorld = closest.m_hitNormalWorld.normalized();
    result.m_distFraction = closest.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

  std::vector<const btRigidBody*> hits;
  std::vector<int> triangles;  // of each hit, as BusVehicle::Contact has it

 private:
  btDynamicsWorld& world_;
  const btRigidBody& chassis_;
};

// Bullet's vehicle holds the chassis up on whatever the wheels stand on but never pushes back; a
// moving body under a wheel (a bridge plank) is pressed by the wheel's load. The loads of a step are
// kept and pressed on in the next one, before the solver, so that the plank's own contacts and joints
// take them as they take its weight.
class RaycastBus final : public btRaycastVehicle {
 public:
  struct Press {
    btRigidBody* body;
    btVector3 force;
    btVector3 at;  // relative to the body's centre of mass
  };

  RaycastBus(const btVehicleTuning& tuning, btRigidBody& chassis, GroundRays& rays)
      : btRaycastVehicle(tuning, &chassis, &rays), rays_(rays) {}

  void updateAction(btCollisionWorld* world, btScalar step) override {
    rays_.hits.clear();
    rays_.triangles.clear();
    presses.clear();
    btRaycastVehicle::updateAction(world, step);
    const auto count = std::min<std::size_t>(rays_.hits.size(), static_cast<std::size_t>(getNumWheels()));
    under.assign(static_cast<std::size_t>(getNumWheels()), nullptr);
    contacts.assign(static_cast<std::size_t>(getNumWheels()), BusVehicle::Contact{});
    for (std::size_t i = 0; i < count; ++i) {
      const btWheelInfo& wheel = getWheelInfo(static_cast<int>(i));
      auto* ground = const_cast<btRigidBody*>(rays_.hits[i]);
      if (ground && wheel.m_raycastInfo.m_isInContact) {
        under[i] = ground;
        const btVector3& at = wheel.m_raycastInfo.m_contactPointWS;
        contacts[i] = {{static_cast<float>(at.x()), static_cast<float>(at.y()), static_cast<float>(at.z())},
                       rays_.triangles[i]};
      }
      if (!ground || ground->getInvMass() == 0 || !wheel.m_raycastInfo.m_isInContact) continue;
      presses.push_back({ground, -wheel.m_raycastInfo.m_contactNormalWS * wheel.m_wheelsSuspensionForce,
                         wheel.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition()});
    }
    rays_.hits.clear();
    rays_.triangles.clear();
  }

  std::vector<Press> presses;
  std::vector<const btCollisionObject*> under;  // by wheel, of the last step
  std::vector<BusVehicle::Contact> contacts;    // likewise

 private:
  GroundRays& rays_;
};

float clamp01(float v) {
  return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
}

// How much of its pull the engine gives at `speed` below `cap`: all of it until close, none above.
float taper(float speed, float cap) {
  return clamp01((cap - speed) / (0.02f * cap));
}

}  // namespace

DriverAsk askOf(const engine::Input& input, int mobileControlMode) {
  const engine::DrivingControls& touch = input.driving();
  const float vertical = input.axis("Vertical");
  DriverAsk ask;
  ask.gas = std::max(touch.gas ? 1.0f : 0.0f, std::max(vertical, 0.0f));
  ask.brake = std::max(touch.brake ? 1.0f : 0.0f, std::max(-vertical, 0.0f));
  float steer = 0.0f;
  if (mobileControlMode == 2) {
    steer = std::isfinite(touch.wheel) ? std::clamp(touch.wheel, -1.0f, 1.0f) : 0.0f;
  } else {
    steer = (touch.right ? 1.0f : 0.0f) - (touch.left ? 1.0f : 0.0f);
  }
  ask.steer = std::clamp(steer + input.axis("Horizontal"), -1.0f, 1.0f);
  return ask;
}

void Ground::add(const engine::Surface& surface) {
  rollingResistance = std::max(rollingResistance, surface.rollingResistance);
  if (surface.topSpeed > 0) topSpeed = topSpeed > 0 ? std::min(topSpeed, surface.topSpeed) : surface.topSpeed;
}

struct BusVehicle::Bullet {
  Bullet(btDynamicsWorld& world, btRigidBody& chassis, const btRaycastVehicle::btVehicleTuning& tuning)
      : rays(world, chassis), vehicle(tuning, chassis, rays) {}
  GroundRays rays;
  RaycastBus vehicle;
  std::vector<bool> driven;  // by wheel: pulled by the engine (the rear ones)
};

BusVehicle::BusVehicle(btDynamicsWorld& world, btRigidBody& chassis, engine::SceneObject& object)
    : world_(world), chassis_(chassis), object_(object), settings_(object.vehicle->drive) {
  const engine::DriveSettings& s = settings_;
  const engine::Vec3 size = object.body->size;
  const float halfHeight = size.y / 2;
  const float radius = s.wheelRadius;
  // Where the spring of each wheel is fixed: high enough that at rest the body clears the road by the
  // ground clearance (see the class comment).
  const float mountY = -halfHeight - s.groundClearance + kSuspensionTravel - kRestCompression + radius;
  const float track = std::max(size.x / 2 - 0.35f, size.x / 4);
  struct Axle {
    float z;
    float load;  // the share of the weight on each wheel of it
    bool front;
  };
  std::vector<Axle> axles;
  if (s.wheels == 6) {
    axles = {{s.wheelBase / 2, 0.25f, true},
             {-s.wheelBase / 2 + engine::DriveSettings::kTandemSpacing / 2, 0.125f, false},
             {-s.wheelBase / 2 - engine::DriveSettings::kTandemSpacing / 2, 0.125f, false}};
  } else {
    axles = {{s.wheelBase / 2, 0.25f, true}, {-s.wheelBase / 2, 0.25f, false}};
  }

  btRaycastVehicle::btVehicleTuning tuning;
  bullet_ = std::make_unique<Bullet>(world, chassis, tuning);
  btRaycastVehicle& vehicle = bullet_->vehicle;
  vehicle.setCoordinateSystem(0, 1, 2);
  const float mass = chassis.getInvMass() > 0 ? 1 / chassis.getInvMass() : 1;
  const float natural = std::sqrt(kGravity / kRestCompression);
  for (const Axle& axle : axles) {
    // Bullet's springs and dampers work per unit of the chassis's mass: each is set so that its share
    // of the weight presses it by kRestCompression.
    tuning.m_suspensionStiffness = axle.load * kGravity / kRestCompression;
    tuning.m_suspensionCompression = 2 * kDampingRatio * axle.load * natural;
    tuning.m_suspensionDamping = tuning.m_suspensionCompression;
    tuning.m_maxSuspensionTravelCm = kSuspensionTravel * 100;
    tuning.m_frictionSlip = kGrip;
    tuning.m_maxSuspensionForce = 4 * mass * kGravity;
    for (const float side : {-1.0f, 1.0f}) {
      btWheelInfo& wheel =
          vehicle.addWheel(btVector3(side * track, mountY, axle.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                           kSuspensionTravel, radius, tuning, axle.front);
      // A high body on soft springs: the tyres' side grip rolls it less than it would a car.
      wheel.m_rollInfluence = 0.1f;
      bullet_->driven.push_back(!axle.front);
    }
  }
  // A bus left standing may sleep with what it stands on (a bridge): the driver's ask wakes it.
  chassis.forceActivationState(ACTIVE_TAG);
  world.addAction(&vehicle);
  placed();
}

BusVehicle::~BusVehicle() {
  world_.removeAction(&bullet_->vehicle);
}

const std::vector<const btCollisionObject*>& BusVehicle::groundUnder() const {
  return bullet_->vehicle.under;
}

const std::vector<BusVehicle::Contact>& BusVehicle::contactsUnder() const {
  return bullet_->vehicle.contacts;
}

float steeringLock(const engine::DriveSettings& drive, float speed) {
  const float lock = std::atan(2 * drive.wheelBase / drive.turningCircle);
  const float v2 = speed * speed;
  if (v2 < 1e-4f) return lock;
  return std::min(lock, std::atan(drive.wheelBase * BusVehicle::kCorneringLimit / v2));
}

float BusVehicle::lockAt(float speed) const {
  engine::DriveSettings drive = settings_;
  drive.turningCircle = object_.vehicle->drive.turningCircle;
  return steeringLock(drive, speed);
}

float BusVehicle::forwardSpeed() const {
  const btVector3 forward = chassis_.getWorldTransform().getBasis().getColumn(2);
  return static_cast<float>(chassis_.getLinearVelocity().dot(forward));
}

void BusVehicle::drive(const DriverAsk& ask, const Ground& ground, bool frozen, float dt) {
  RaycastBus& vehicle = bullet_->vehicle;
  const int wheels = vehicle.getNumWheels();
  const float mass = chassis_.getInvMass() > 0 ? 1 / chassis_.getInvMass() : 0;
  // How it drives is read every step: game code sets the chosen bus's settings after the body is built.
  const engine::DriveSettings& s = object_.vehicle->drive;

  if (!frozen && (ask.gas > 0 || ask.brake > 0 || ask.steer != steer_)) chassis_.activate(true);
  const float turn = s.steerRate * dt;
  steer_ += std::clamp(std::clamp(ask.steer, -1.0f, 1.0f) - steer_, -turn, turn);
  const float speed = frozen ? 0.0f : forwardSpeed();
  const float angle = steer_ * lockAt(speed);
  for (int i = 0; i < wheels; ++i) {
    if (vehicle.getWheelInfo(i).m_bIsFrontWheel) vehicle.setSteeringValue(angle, i);
  }

  const float gas = clamp01(ask.gas);
  const float brakePedal = clamp01(ask.brake);
  const float forwardCap = ground.topSpeed > 0 ? std::min(s.topSpeed, ground.topSpeed) : s.topSpeed;
  const float reverseCap = ground.topSpeed > 0 ? std::min(s.reverseSpeed, ground.topSpeed) : s.reverseSpeed;
  float pull = 0.0f;   // -1 (reverse) .. 1 of the engine's pull
  float brake = 0.0f;  // 0..1 of the full brake
  bool hold = false;
  if (frozen) {
    // Nothing moves a frozen body; the wheels stop turning with it.
  } else if (gas > 0 && brakePedal > 0) {
    brake = std::max(gas, brakePedal);
  } else if (gas > 0) {
    if (speed < -kStandstill)
      brake = gas;
    else
      pull = gas * taper(speed, forwardCap);
  } else if (brakePedal > 0) {
    if (speed > kStandstill)
      brake = brakePedal;
    else
      pull = -brakePedal * taper(-speed, reverseCap);
  } else {
    hold = std::abs(speed) < kStandstill;
  }
  effort_ = pull > 0 ? gas : pull < 0 ? brakePedal : 0.0f;
  braking_ = !frozen && brakePedal > 0 && speed > kStandstill;

  int drivenCount = 0;
  for (const bool d : bullet_->driven) drivenCount += d ? 1 : 0;
  // The engine's pull makes up for the hard road's resistance, so the bus gains `acceleration` there.
  const float force =
      mass * (s.acceleration + kRollingResistance * kGravity) / static_cast<float>(drivenCount);
  // At a crawl the engine pulls as in its lowest gear: up a slope it adds what the slope takes (up to a
  // grade of kCrawlGrade), all of it from a standstill and none from kCrawlSpeed on, so that a bus that
  // left the road down a bank climbs back up it. On the level, and at speed, it pulls as ever. The
  // slope is the ground's under the wheels (front against rear contacts, as they stood in the last
  // step), not the body's pitch, which rocks on its springs as it pulls away and brakes.
  btVector3 front(0, 0, 0), rear(0, 0, 0);
  int touching = 0;
  for (int i = 0; i < wheels; ++i) {
    const btWheelInfo& wheel = vehicle.getWheelInfo(i);
    if (!wheel.m_raycastInfo.m_isInContact) continue;
    ++touching;
    (wheel.m_bIsFrontWheel ? front : rear) += wheel.m_raycastInfo.m_contactPointWS;
  }
  float rise = 0;  // the sine of the slope the engine pulls the bus up
  if (touching == wheels && wheels > 2) {
    const int fronts = static_cast<int>(std::count(bullet_->driven.begin(), bullet_->driven.end(), false));
    front /= static_cast<btScalar>(std::max(fronts, 1));
    rear /= static_cast<btScalar>(std::max(wheels - fronts, 1));
    const btVector3 along = front - rear;
    if (along.length2() > 1e-6f)
      rise = static_cast<float>(along.y() / along.length()) * (pull < 0 ? -1.0f : 1.0f);
  }
  const float steepest = kCrawlGrade / std::sqrt(1 + kCrawlGrade * kCrawlGrade);
  const float crawl = mass * kGravity * std::clamp(rise, 0.0f, steepest) *
                      clamp01(1 - std::abs(speed) / kCrawlSpeed) / static_cast<float>(drivenCount);
  const float deceleration = s.topSpeed * s.topSpeed / (2 * s.brakingDistance);
  // Bullet takes a brake as the largest impulse a wheel may stop the bus with in a step.
  const float brakeImpulse =
      mass * (hold ? kHoldDeceleration : brake * deceleration) * dt / static_cast<float>(wheels);
  for (int i = 0; i < wheels; ++i) {
    vehicle.applyEngineForce(bullet_->driven[static_cast<std::size_t>(i)] ? pull * (force + crawl) : 0.0f, i);
    vehicle.setBrake(pull != 0 ? 0.0f : brakeImpulse, i);
    if (frozen) vehicle.getWheelInfo(i).m_deltaRotation = 0;
  }

  // Last step's wheel loads on the moving bodies under them that are still in the world. A bus at
  // rest leaves a sleeping bridge asleep (it holds the bus up all the same); one rolling on it wakes it.
  const btCollisionObjectArray& inWorld = world_.getCollisionObjectArray();
  for (const RaycastBus::Press& press : vehicle.presses) {
    if (frozen || inWorld.findLinearSearch(press.body) == inWorld.size()) continue;
    if (!press.body->isActive()) {
      if (chassis_.getLinearVelocity().length2() < kWake * kWake) continue;
      press.body->activate(true);
    }
    press.body->applyForce(press.force, press.at);
  }
  vehicle.presses.clear();

  if (frozen || mass == 0) return;
  bool onGround = false;
  for (int i = 0; i < wheels; ++i) onGround = onGround || vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
  if (!onGround) return;
  // Rolling resistance and soft ground slow the bus along its way, never past a standstill.
  const float resistance = (kRollingResistance + ground.rollingResistance) * kGravity * mass * dt;
  const float impulse = std::min(resistance, std::abs(speed) * mass);
  if (impulse > 0) {
    const btVector3 forward = chassis_.getWorldTransform().getBasis().getColumn(2);
    chassis_.applyCentralImpulse(forward * (speed > 0 ? -impulse : impulse));
  }
}

void BusVehicle::writeBack(bool frozen) {
  btRaycastVehicle& vehicle = bullet_->vehicle;
  engine::VehicleController& controller = *object_.vehicle;
  const float speed = frozen ? 0.0f : forwardSpeed();
  controller.speed = speed;
  controller.steerAngle = vehicle.getNumWheels() > 0 ? static_cast<float>(vehicle.getSteeringValue(0)) : 0.0f;
  controller.wheelSpin = vehicle.getNumWheels() > 0
                             ? std::fmod(static_cast<float>(vehicle.getWheelInfo(0).m_rotation), kTwoPi)
                             : 0.0f;
  controller.engineLoad =
      frozen ? 0.0f : clamp01(0.6f * std::abs(speed) / controller.drive.topSpeed + 0.4f * effort_);
  controller.braking = !frozen && braking_;
}

void BusVehicle::placed() {
  btRaycastVehicle& vehicle = bullet_->vehicle;
  vehicle.resetSuspension();
  for (int i = 0; i < vehicle.getNumWheels(); ++i) {
    btWheelInfo& wheel = vehicle.getWheelInfo(i);
    wheel.m_deltaRotation = 0;
    // A body put back from values that were not numbers may have spun its wheels to one.
    if (!std::isfinite(wheel.m_rotation)) wheel.m_rotation = 0;
    vehicle.updateWheelTransformsWS(wheel, false);
    vehicle.rayCast(wheel);
    vehicle.updateWheelTransform(i, false);
  }
  bullet_->rays.hits.clear();
  bullet_->rays.triangles.clear();
  bullet_->vehicle.under.clear();
  bullet_->vehicle.contacts.clear();
  braking_ = false;
  object_.vehicle->braking = false;
  object_.vehicle->speed = 0;
  object_.vehicle->engineLoad = 0;
}

}  // namespace physics
