#pragma once

namespace script {

class CommandTable;

// Play-script commands of the on-foot driver that the physics walks (host::PhysicsModule): `walk X Y
// for SECONDS`, `walk to REF [within SECONDS]` and `place REF X Y Z`. docs/play-scripts.md describes
// each one.
void addWalkCommands(CommandTable& table);

}  // namespace script
