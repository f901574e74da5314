#pragma once

#include <string_view>

namespace script {

class ArgReader;
class CommandTable;

// The most one `frames` or `wait` line may run: an hour of game time. The longest play script of the
// game waits a few seconds at a time; a longer line is a typo (and `wait 1e308` would otherwise be a
// number of frames no counter holds). Longer waits are written as several lines.
inline constexpr long long kMaxFramesPerLine = 60LL * 60 * 60;
inline constexpr double kMaxWaitSeconds = 60.0 * 60;
inline constexpr double kFramesPerSecond = 60.0;
// How near a number of the game must be to the one a script expects.
inline constexpr double kValueTolerance = 1e-4;

// Reads a number of seconds, 0 to an hour (`what` names it in the message otherwise), as the
// headless frames it takes.
long long readFrames(ArgReader& args, std::string_view what);

// The commands every play script has: frames and waits, calls and taps, reports from the platform,
// the settings of the run, `restart`, and the expectations. docs/play-scripts.md describes each one.
// They live by what they touch: script/SceneCommands (scenes, time, the run), script/InputCommands,
// script/ExpectCommands, and script/GameCommands (those that reach the game's classes).
void addBuiltinCommands(CommandTable& table);

}  // namespace script
