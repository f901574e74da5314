#pragma once

namespace script {

class CommandTable;

// Time (`frames`, `wait`), scene loads, the save's values, the device and the app's lifecycle,
// the settings of the run and `restart`.
void addSceneCommands(CommandTable& table);

}  // namespace script
