#pragma once

namespace runner {

class CommandTable;

// The commands every play script has: frames and waits, calls and taps, reports from the platform,
// the settings of the run, `restart`, and the expectations. docs/play-scripts.md describes each one.
void addBuiltinCommands(CommandTable& table);

}  // namespace runner
