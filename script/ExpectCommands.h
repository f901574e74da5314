#pragma once

namespace script {

class CommandTable;

// The expectations on the save, the scene, its objects and the engine (all `expect` commands but
// `expect field`, which is the game's).
void addExpectCommands(CommandTable& table);

}  // namespace script
