#pragma once

namespace engine {
class ClassRegistry;
}

namespace game {

// Registers every component class of the game with the engine, by the names the scene data uses.
void registerGameClasses(engine::ClassRegistry& registry);

}  // namespace game
