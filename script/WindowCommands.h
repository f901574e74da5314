#pragma once

namespace script {

class CommandTable;

// Play-script commands of the game's pictures (host::WindowModule): `screenshot FILE`.
// docs/play-scripts.md describes each one.
void addWindowCommands(CommandTable& table);

}  // namespace script
