#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace host {

// What a route level is like to drive, from its scene data: how long its road is, how much it turns
// and how tightly, how steep it gets and how far it climbs, what the road is made of, and where along
// it each marker stands (the level's trigger volumes that have a tag: the stops, the checkpoints, the
// mud and the ford, the ends of a bridge). What `busgame --describe-levels` prints, as a table or JSON.
class LevelDescription {
 public:
  // A bend's radius and a grade are measured at each sample of the road through the samples at least
  // this far (metres) before and after it, so that they are the road's, not one pair of samples'.
  static constexpr float kReach = 5.0f;

  struct Marker {
    std::string name;
    std::string tag;
    float distance = 0;  // metres along the road
    float offset = 0;    // metres right (positive) or left of the centreline
  };

  std::string mode;                                             // "city" or "snow"
  std::string level;                                            // the level object's name
  float length = 0;                                             // metres along the road
  float turning = 0;                                            // degrees, left and right added up
  float tightestBend = std::numeric_limits<float>::infinity();  // metres of radius; infinite when straight
  float steepestGrade = 0;                                      // percent, up or down
  float lowest = 0, highest = 0;                                // the road's heights, metres
  // Metres of each surface, in the order of engine::RoadSurface, with "bridge" for the spans over the
  // rivers last; only those the road has.
  std::vector<std::pair<std::string, float>> surfaces;
  std::vector<Marker> markers;  // in the order they come along the road

  // A level object (the one holding the "Route" object). Throws std::runtime_error naming the level
  // when it has no route.
  static LevelDescription of(const engine::SceneObject& level, const std::string& mode);
  // The scene file of a mode ("city", "snow").
  static const char* sceneFileOf(const std::string& mode);
  // Every level of the mode's scene in order, read through the engine's scene loader. Throws
  // engine::SceneDataError for bad scene data, std::runtime_error for a level with no route.
  static std::vector<LevelDescription> ofScene(engine::Engine& engine, const std::string& mode);

  static std::string table(const std::vector<LevelDescription>& levels);
  static std::string json(const std::vector<LevelDescription>& levels);
};

}  // namespace host
