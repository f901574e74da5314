#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class LoadContext;
class SceneObject;

// Bounds on what one route may ask the loader to build: far above any level the game ships (a road of
// 2.5 km in samples a metre apart, a height field of a few hundred cells a side), low enough that a
// file cannot make a load take minutes or fill memory.
inline constexpr std::size_t kMaxRoadSamples = 20000;  // the road's, and its side roads' together
inline constexpr std::size_t kMaxSideRoads = 64;
inline constexpr std::size_t kMaxRivers = 16;
inline constexpr int kMaxTerrainSide = 4096;               // cells along either side of the height field
inline constexpr std::size_t kMaxTerrainCells = 1u << 22;  // cells in all
inline constexpr std::size_t kMaxRoadVertices = 1u << 20;  // of the roads' mesh

// A level's route (engine/Route.h) from its "route" block at `where`: the road's samples with their
// distances filled in, the side roads, the rivers with where they cross and which way they run, the
// terrain's settings and the index of the road. The height field and the mesh are left for the
// loader to build (engine/TerrainBuilder, engine/RoadMeshBuilder). The object and everything above it
// must stand at the origin, unturned, so that the route's coordinates are the level's.
void readRoute(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where);

}  // namespace engine
