#pragma once

namespace script {

class CommandTable;

// Play-script commands that drive the bus through the physics (host::PhysicsModule): `hold` the
// driving controls for a time, `drive to` a marker on the autopilot, `control-mode`, and
// `expect speed`. docs/play-scripts.md describes each one.
void addDriveCommands(CommandTable& table);

}  // namespace script
