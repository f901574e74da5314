#pragma once

namespace script {

class CommandTable;

// The commands that reach the game's own classes through the class registry: `call`, `trigger`,
// `set field` and `expect field`.
void addGameCommands(CommandTable& table);

}  // namespace script
