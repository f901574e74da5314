#pragma once

namespace script {

class CommandTable;

// Play-script commands that drive the bus through the physics (host::PhysicsModule): `hold` the
// driving controls for a time or until the bus is off the road, `drive to` a marker on the autopilot
// (along the level's road where it has one), `control-mode`, and `expect speed`. docs/play-scripts.md
// describes each one.
void addDriveCommands(CommandTable& table);

}  // namespace script
