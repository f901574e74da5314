#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Physics.h"

class btCollisionObject;
class btDynamicsWorld;

namespace engine {
class SceneObject;
}

namespace physics {

// The static ground of a level's route while its object is active: the terrain as a Bullet height
// field and the road (its side roads too) as a triangle mesh, built once from the route's data and in
// the world until the collider goes. Bullet reads both from arrays it does not own, so the collider
// keeps its own copies of the heights, the corners and the triangles for as long as its shapes live.
// Bullet splits each cell of the height field into two triangles along the diagonal from (column + 1,
// row) to (column, row + 1): what is drawn of the land matches what is driven on when it is split the
// same way.
//
// Off the road the ground holds a bus back (a wheel on the terrain feels `offRoad()`, more in snow than
// on grass), never so much that the bus cannot drive back: its top speed there stays well above a
// walking pace and it climbs what the road climbs. On the road mesh a wheel feels nothing more than
// the hard road: the rough stretches ride rough by their shape.
class TerrainCollider {
 public:
  // What a wheel on the terrain feels, by the terrain's look.
  static constexpr engine::Surface kGrass{0.05f, 10.0f};
  static constexpr engine::Surface kSnow{0.08f, 8.0f};
  // What the land's and the road's collision objects carry as their user index, for the wheels' rays.
  static constexpr int kLandMark = 0x4c414e44;
  static constexpr int kRoadMark = 0x524f4144;

  // Builds what the object's route holds; a part whose data does not hold together (a height field
  // with too few samples or heights that are not numbers, a triangle naming a corner that is not
  // there) is left out and named in `problems`.
  TerrainCollider(btDynamicsWorld& world, engine::SceneObject& object);
  ~TerrainCollider();
  TerrainCollider(const TerrainCollider&) = delete;
  TerrainCollider& operator=(const TerrainCollider&) = delete;

  engine::SceneObject& object() const { return object_; }
  // Null for a part that is not there.
  const btCollisionObject* terrain() const;
  const btCollisionObject* road() const;
  const engine::Surface& offRoad() const { return offRoad_; }
  // The lowest point of the ground it holds (+infinity with none): where the floor is measured from.
  float lowest() const { return lowest_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Bullet;

  btDynamicsWorld& world_;
  engine::SceneObject& object_;
  std::unique_ptr<Bullet> bullet_;
  engine::Surface offRoad_;
  float lowest_;
  std::vector<std::string> problems_;
};

}  // namespace physics
