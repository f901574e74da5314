/*
 * Turns a route's terrain grid and road mesh into two static Bullet bodies and keeps them in the
 * physics world for the collider's lifetime. The constructor does all the building: it checks each
 * part's data, copies it into arrays the collider owns, wraps them in a shape and a body, and adds
 * the body to the world. The parts are independent, so a rejected terrain still leaves the road,
 * and the reverse. Both lower the same lowest point, and the destructor takes out whichever bodies
 * were made.
 */
#include "physics/TerrainCollider.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Route.h"
#include "engine/SceneObject.h"

namespace physics {

// Member order matters: members are destroyed in reverse, so each body goes before its shape, and
// each shape before the arrays it points into.
struct TerrainCollider::Bullet {
  // The height field's own copy of the heights, row by row along z, as Bullet reads them.
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> field;
  std::unique_ptr<btRigidBody> terrain;

  std::vector<float> corners;        // x, y, z of each
  std::vector<std::int32_t> corner;  // three per triangle
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> roadShape;
  std::unique_ptr<btRigidBody> road;
};

namespace {

// Mass 0 is what makes the body static in Bullet. With no motion state, the start transform alone
// sets its pose.
std::unique_ptr<btRigidBody> staticBody(btCollisionShape& shape, const btTransform& where) {
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape, btVector3(0, 0, 0));
  info.m_startWorldTransform = where;
  return std::make_unique<btRigidBody>(info);
}

}  // namespace

TerrainCollider::TerrainCollider(btDynamicsWorld& world, engine::SceneObject& object)
    : world_(world),
      object_(object),
      bullet_(std::make_unique<Bullet>()),
      lowest_(std::numeric_limits<float>::infinity()) {
  const engine::Route& route = *object.route;
  offRoad_ = route.terrainSettings.look == "snow" ? kSnow : kGrass;

  const engine::HeightField& field = route.terrain;
  // Negative counts become 0 before the cast, which would otherwise turn -1 into a huge unsigned
  // number.
  const std::size_t samples = static_cast<std::size_t>(std::max(field.columns, 0)) *
                              static_cast<std::size_t>(std::max(field.rows, 0));
  const bool finiteHeights =
      std::all_of(field.heights.begin(), field.heights.end(), [](float h) { return std::isfinite(h); });
  if (field.columns == 0 && field.rows == 0 && field.heights.empty()) {
    // No terrain: the road alone.
  } else if (field.columns < 2 || field.rows < 2 || field.heights.size() != samples || !(field.cell > 0) ||
             !finiteHeights) {
    // Writing the cell test as !(cell > 0) also turns away a NaN, which cell <= 0 would let
    // through.
    problems_.push_back("its terrain is not a grid of at least 2 x 2 heights that are numbers");
  } else {
    bullet_->heights = field.heights;
    const auto [low, high] = std::minmax_element(bullet_->heights.begin(), bullet_->heights.end());
    // The 1 makes y the up axis; false leaves the cells' diagonals unflipped.
    bullet_->field = std::make_unique<btHeightfieldTerrainShape>(
        field.columns, field.rows, bullet_->heights.data(), *low, *high, 1, false);
    // Bullet spaces samples one unit apart, so x and z are stretched by the cell size while the
    // heights stay as they are.
    bullet_->field->setLocalScaling(btVector3(field.cell, 1, field.cell));
    // Rays (the wheels') skip the parts of the field whose heights they pass over or under.
    bullet_->field->buildAccelerator();
    // Bullet lays the field out about its middle: on x and z the middle of the grid, on y the middle
    // of the range of heights it was given.
    const btVector3 middle(field.origin.x + field.cell * static_cast<float>(field.columns - 1) / 2,
                           (*low + *high) / 2,
                           field.origin.z + field.cell * static_cast<float>(field.rows - 1) / 2);
    // For example, 5 columns of cell 2 from x = 10 centre at 10 + 2 * 4 / 2 = 14, and heights from
    // 3 to 7 centre at y = 5.
    bullet_->terrain = staticBody(*bullet_->field, btTransform(btQuaternion::getIdentity(), middle));
    bullet_->terrain->setUserIndex(kLandMark);
    world.addRigidBody(bullet_->terrain.get());
    lowest_ = std::min(lowest_, *low);
  }

  const engine::RoadMesh& mesh = route.mesh;
  const bool cornersThere = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                        [&](std::uint32_t i) { return i < mesh.positions.size(); });
  // One NaN or infinity makes the whole sum non-finite, so a single test covers all three
  // coordinates.
  const bool finiteCorners = std::all_of(mesh.positions.begin(), mesh.positions.end(),
                                         [](engine::Vec3 p) { return std::isfinite(p.x + p.y + p.z); });
  if (mesh.indices.empty()) {
    // No road surface to drive on: the terrain alone.
  } else if (mesh.indices.size() % 3 != 0 || !cornersThere || !finiteCorners ||
             mesh.positions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    // Also reached when the index count is not a multiple of three or there are more corners than
    // a signed 32-bit index can name.
    problems_.push_back(
        "its road mesh has a triangle that names a corner which is not there or not a number");
  } else {
    bullet_->corners.reserve(mesh.positions.size() * 3);
    float low = std::numeric_limits<float>::infinity();
    for (const engine::Vec3& p : mesh.positions) {
      bullet_->corners.insert(bullet_->corners.end(), {p.x, p.y, p.z});
      low = std::min(low, p.y);
    }
    // The narrowing to signed loses nothing, as every index is below a corner count already held
    // to the int32 maximum.
    bullet_->corner.assign(mesh.indices.begin(), mesh.indices.end());
    // The part holds raw pointers into both vectors, so neither may grow or be reassigned from
    // here on.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(bullet_->corner.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(bullet_->corner.data());
    part.m_triangleIndexStride = 3 * sizeof(std::int32_t);
    part.m_numVertices = static_cast<int>(mesh.positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(bullet_->corners.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    bullet_->mesh = std::make_unique<btTriangleIndexVertexArray>();
    bullet_->mesh->addIndexedMesh(part, PHY_INTEGER);
    // The two flags ask for quantized bounds in the tree and for the tree to be built at once.
    bullet_->roadShape = std::make_unique<btBvhTriangleMeshShape>(bullet_->mesh.get(), true, true);
    // The corners are already in world coordinates, so the body sits at the origin unturned.
    bullet_->road = staticBody(*bullet_->roadShape, btTransform::getIdentity());
    bullet_->road->setUserIndex(kRoadMark);
    world.addRigidBody(bullet_->road.get());
    lowest_ = std::min(lowest_, low);
  }
}

// The bodies must leave the world before bullet_ frees them, so the world has to outlive this
// collider.
TerrainCollider::~TerrainCollider() {
  if (bullet_->road) world_.removeRigidBody(bullet_->road.get());
  if (bullet_->terrain) world_.removeRigidBody(bullet_->terrain.get());
}

const btCollisionObject* TerrainCollider::terrain() const {
  return bullet_->terrain.get();
}

const btCollisionObject* TerrainCollider::road() const {
  return bullet_->road.get();
}

}  // namespace physics
