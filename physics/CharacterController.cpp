#include "physics/CharacterController.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Input.h"
#include "engine/SceneObject.h"

namespace physics {

namespace {

using engine::Vec3;

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// How far it keeps from what it stops at, so that the next sweep starts clear of it.
constexpr float kSkin = 0.01f;
// Deeper than this inside something, it is pushed out before it moves.
constexpr float kPenetration = 0.005f;
constexpr float kGroundProbe = 4 * kSkin;
constexpr int kSlides = 4;
// How far past an edge it looks for the top it steps onto.
constexpr float kEdgeReach = 0.05f;
constexpr int kRecoveries = 4;

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 toVec(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(Vec3 v) {
  return std::sqrt(dot(v, v));
}
bool finite(Vec3 v) {
  return std::isfinite(v.x + v.y + v.z);
}

// What its sweeps and contact tests meet: anything with a contact response but itself.
bool meets(const btCollisionObject* other, const btCollisionObject* self) {
  return other != self && other->hasContactResponse();
}

// The nearest hit of a sweep whose surface faces the motion (a surface it moves away from, or only
// grazes, does not stop it).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btCollisionObject* own, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(own), motion((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return meets(static_cast<const btCollisionObject*>(proxy->m_clientObject), self) &&
           ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    const btVector3 normal =
        normalInWorldSpace
            ? result.m_hitNormalLocal
            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.dot(motion) > -0.01) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  const btCollisionObject* self;
  btVector3 motion;
};

// The deepest point where it is inside something, and the way out of it.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
  explicit DeepestContact(const btCollisionObject* own) : self(own) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return meets(static_cast<const btCollisionObject*>(proxy->m_clientObject), self) &&
           ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btScalar depth = -point.getDistance();
    if (depth <= deepest) return 0;
    // The normal points from b to a.
    const bool selfIsA = a->getCollisionObject() == self;
    if (!selfIsA && b->getCollisionObject() != self) return 0;
    deepest = depth;
    out = selfIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    return 0;
  }
  const btCollisionObject* self;
  btScalar deepest = kPenetration;
  btVector3 out{0, 0, 0};
};

}  // namespace

CharacterController::CharacterController(engine::SceneObject& object, btCollisionWorld& world, float gravity)
    : object_(object), world_(world), gravity_(gravity) {
  const Vec3 size = object.body ? object.body->size : Vec3{0.6f, 1.8f, 0.6f};
  const float radius = std::max(size.x, size.z) / 2;
  shape_ = std::make_unique<btCapsuleShape>(radius, std::max(size.y - 2 * radius, 0.0f));
  collider_ = std::make_unique<btCollisionObject>();
  collider_->setCollisionShape(shape_.get());
  // Heard by volumes and seen by no solver: bodies neither push it nor are pushed by it.
  collider_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
  collider_->setActivationState(DISABLE_DEACTIVATION);
  position_ = object.position();
  yaw_ = object.rotation().y;
  if (const engine::SceneObject* view = object.walker ? object.walker->view : nullptr) {
    viewOffset_ = view->position() - position_;
  }
  collider_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position_)));
  world_.addCollisionObject(collider_.get(), btBroadphaseProxy::CharacterFilter,
                            btBroadphaseProxy::AllFilter);
}

CharacterController::~CharacterController() {
  world_.removeCollisionObject(collider_.get());
}

const btCollisionObject& CharacterController::collider() const {
  return *collider_;
}

Vec3 CharacterController::stickOf(const engine::Input& input) {
  const auto clampUnit = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
  Vec3 stick{clampUnit(input.joystick().x) + input.axis("Horizontal"), 0,
             clampUnit(input.joystick().y) + input.axis("Vertical")};
  const float l = length(stick);
  return l > 1 ? stick * (1 / l) : stick;
}

Vec3 CharacterController::worldDirection(Vec3 stick) const {
  const engine::SceneObject* view = object_.walker ? object_.walker->view : nullptr;
  if (!view) return {stick.x, 0, stick.z};
  const engine::Quat turn = engine::Quat::fromEuler({0, view->rotation().y, 0});
  return turn.rotate({stick.x, 0, stick.z});
}

bool CharacterController::standsOnEdge(Vec3 centre, Vec3 point, float walkable) const {
  Vec3 out{point.x - centre.x, 0, point.z - centre.z};
  const float l = length(out);
  if (l < 1e-4f) return false;
  out = out * (kEdgeReach / l);
  const btVector3 from = toBt(point + out + Vec3{0, kEdgeReach, 0});
  const btVector3 to = toBt(point + out - Vec3{0, kEdgeReach, 0});
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  world_.rayTest(from, to, ray);
  return ray.hasHit() && meets(ray.m_collisionObject, collider_.get()) &&
         ray.m_hitNormalWorld.y() >= walkable;
}

Vec3 CharacterController::sweep(Vec3 from, Vec3 to, Vec3* normal, bool* hit, Vec3* point) const {
  *hit = false;
  const Vec3 move = to - from;
  const float distance = length(move);
  if (distance < 1e-6f) return from;
  const btTransform a(btQuaternion::getIdentity(), toBt(from));
  const btTransform b(btQuaternion::getIdentity(), toBt(to));
  SweepCallback callback(collider_.get(), a.getOrigin(), b.getOrigin());
  world_.convexSweepTest(shape_.get(), a, b, callback, 0);
  if (!callback.hasHit()) return to;
  *hit = true;
  *normal = toVec(callback.m_hitNormalWorld);
  if (point) *point = toVec(callback.m_hitPointWorld);
  const float travel = std::max(static_cast<float>(callback.m_closestHitFraction) * distance - kSkin, 0.0f);
  return from + move * (travel / distance);
}

Vec3 CharacterController::slide(Vec3 from, Vec3 move) const {
  Vec3 at = from;
  Vec3 target = from + move;
  for (int i = 0; i < kSlides && length(target - at) > 1e-5f; ++i) {
    bool hit = false;
    Vec3 normal;
    at = sweep(at, target, &normal, &hit);
    if (!hit) break;
    // Along the wall: what is left of the move, less the part into it.
    Vec3 across{normal.x, 0, normal.z};
    const float l = length(across);
    if (l < 1e-3f) break;
    across = across * (1 / l);
    Vec3 rest = target - at;
    rest.y = 0;
    target = at + (rest - across * dot(rest, across));
  }
  return at;
}

Vec3 CharacterController::recover(Vec3 at) const {
  for (int i = 0; i < kRecoveries; ++i) {
    collider_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
    world_.updateSingleAabb(collider_.get());
    DeepestContact contact(collider_.get());
    world_.contactTest(collider_.get(), contact);
    if (contact.deepest <= kPenetration) break;
    at = at + toVec(contact.out) * static_cast<float>(contact.deepest);
  }
  return at;
}

bool CharacterController::step(const engine::Input& input, float dt) {
  const engine::Walker& walker = *object_.walker;
  // The stick walks it only while its view is on: between the instruction panel and boarding.
  const engine::SceneObject* view = walker.view;
  const bool listening = !view || view->activeInHierarchy();
  const Vec3 direction = listening ? worldDirection(stickOf(input)) : Vec3{};
  const Vec3 start = recover(position_);
  fallSpeed_ = grounded_ ? 0 : std::min(fallSpeed_ + gravity_ * dt, kMaxFallSpeed);

  bool hit = false;
  Vec3 normal;
  const Vec3 raised = grounded_ ? sweep(start, start + Vec3{0, walker.stepHeight, 0}, &normal, &hit) : start;
  const Vec3 moved = slide(raised, direction * (walker.speed * dt));

  // Down by what it rose and what it falls in this step; on the ground, as far again to follow it down a
  // step, but not off an edge.
  const float walkable = std::cos(kMaxSlope / kDegrees);
  const float drop = (raised.y - start.y) + fallSpeed_ * dt;
  // Each look for the ground starts a little above: a sweep that starts touching finds nothing.
  const Vec3 lift{0, kGroundProbe, 0};
  Vec3 point;
  Vec3 at = sweep(moved + lift, moved - Vec3{0, drop, 0}, &normal, &hit, &point);
  // Stepping onto a kerb its round foot meets the edge first, at a slant: what counts is the top beyond.
  // Only an edge it could have stepped up to: no higher above its feet than its step height.
  const float feet = start.y - static_cast<float>(shape_->getHalfHeight() + shape_->getRadius());
  bool onGround = hit && (normal.y >= walkable ||
                          (point.y - feet <= walker.stepHeight + kSkin && standsOnEdge(at, point, walkable)));
  if (!onGround && hit) {
    // Too steep to stand on: it slides down along it.
    Vec3 rest = (moved - Vec3{0, drop, 0}) - at;
    rest = rest - normal * dot(rest, normal);
    at = sweep(at, at + rest, &normal, &hit);
  }
  if (!onGround && grounded_) {
    const Vec3 below = sweep(at + lift, at - Vec3{0, walker.stepHeight, 0}, &normal, &hit);
    if (hit && normal.y >= walkable) {
      at = below;
      onGround = true;
    }
  }
  grounded_ = onGround;
  if (grounded_) fallSpeed_ = 0;

  // It turns toward where it walks, the shorter way round.
  if (length(direction) > 1e-3f) {
    const float target = std::atan2(direction.x, direction.z) * kDegrees;
    const float turn = std::remainder(target - yaw_, 360.0f);
    const float most = walker.turnSpeed * dt;
    yaw_ = std::remainder(yaw_ + std::clamp(turn, -most, most), 360.0f);
  }
  if (!finite(at) || !std::isfinite(yaw_)) {
    fallSpeed_ = 0;
    grounded_ = false;
    if (!std::isfinite(yaw_)) yaw_ = 0;
    write(position_, yaw_);
    return false;
  }
  write(at, yaw_);
  return true;
}

bool CharacterController::placed() {
  held_ = false;
  fallSpeed_ = 0;
  grounded_ = false;
  if (!finite(object_.position())) return false;
  position_ = object_.position();
  if (std::isfinite(object_.rotation().y)) yaw_ = object_.rotation().y;
  collider_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position_)));
  world_.updateSingleAabb(collider_.get());
  if (engine::SceneObject* view = object_.walker ? object_.walker->view : nullptr) {
    view->setPosition(position_ + viewOffset_);
  }
  return true;
}

void CharacterController::write(Vec3 at, float yaw) {
  position_ = at;
  collider_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
  world_.updateSingleAabb(collider_.get());
  object_.setPosition(at);
  object_.setRotation({0, yaw, 0});
  if (engine::SceneObject* view = object_.walker ? object_.walker->view : nullptr) {
    view->setPosition(at + viewOffset_);
  }
}

}  // namespace physics
