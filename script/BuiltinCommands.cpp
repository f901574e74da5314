/*
 * Gathers the built-in command groups into one table and turns script seconds into whole frames.
 */
#include "script/BuiltinCommands.h"

#include <fmt/format.h>

#include <cmath>

#include "script/ArgReader.h"
#include "script/ExpectCommands.h"
#include "script/GameCommands.h"
#include "script/InputCommands.h"
#include "script/SceneCommands.h"

namespace script {

long long readFrames(ArgReader& args, std::string_view what) {
  const double seconds = args.number(what);
  if (!(seconds >= 0) || seconds > kMaxWaitSeconds) {
    args.fail(fmt::format("{} are 0 to {} (an hour), found {}", what, kMaxWaitSeconds, seconds));
  }
  // Rounds to the nearest frame: 0.5 s gives 30, 0.008 s gives 0, and the full hour gives 216000,
  // which equals kMaxFramesPerLine.
  return std::llround(seconds * kFramesPerSecond);
}

void addBuiltinCommands(CommandTable& table) {
  addSceneCommands(table);
  addInputCommands(table);
  addGameCommands(table);
  addExpectCommands(table);
}

}  // namespace script
