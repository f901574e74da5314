#pragma once

namespace script {

class CommandTable;

// What the player's fingers and the platform's pointer do: taps, held buttons, the control choice,
// pointer and drag reports.
void addInputCommands(CommandTable& table);

}  // namespace script
