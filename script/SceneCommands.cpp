#include "script/SceneCommands.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/ProgressStore.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

// A saved key and the 32-bit value to write under it, as `set store` and `store` take them.
std::pair<std::string, std::int32_t> storeEntry(ArgReader& args) {
  std::string key = args.name("the key");
  if (key.empty() || key.size() > engine::ProgressStore::kMaxKeyBytes) {
    args.fail("a key has 1 to " + std::to_string(engine::ProgressStore::kMaxKeyBytes) + " bytes");
  }
  const auto value = static_cast<std::int32_t>(args.integer(
      "the value", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return {std::move(key), value};
}

void addTime(CommandTable& table) {
  table.add({.phrase = "frames", .usage = "frames N", .compile = [](ArgReader& args) -> Step {
               const auto count = args.integer("the number of frames", 0, kMaxFramesPerLine);
               return [count](ScriptContext& ctx) { ctx.runFrames(count); };
             }});
  table.add({.phrase = "wait", .usage = "wait SECONDS", .compile = [](ArgReader& args) -> Step {
               const double seconds = args.number("the seconds of real time");
               if (seconds < 0) args.fail("a wait cannot be negative");
               if (seconds > kMaxWaitSeconds) {
                 args.fail(fmt::format("a wait is at most {} seconds (an hour), found {}", kMaxWaitSeconds,
                                       seconds));
               }
               const auto count = static_cast<long long>(std::llround(seconds * kFramesPerSecond));
               return [count](ScriptContext& ctx) { ctx.runFrames(count); };
             }});
}

// The device and the save as a run starts with them, and the app's lifecycle.
void addRun(CommandTable& table) {
  table.add({.phrase = "set store",
             .usage = "set store KEY INT",
             .time = CommandTime::BeforeStart,
             .compile = [](ArgReader& args) -> Step {
               auto [key, value] = storeEntry(args);
               return [key = std::move(key), value = value](ScriptContext& ctx) {
                 ctx.atBoot([&ctx, key, value] { ctx.engine().store().write(key, value); });
               };
             }});
  table.add({.phrase = "set ram",
             .usage = "set ram MB",
             .time = CommandTime::BeforeStart,
             .carriesAcrossRestart = true,
             .compile = [](ArgReader& args) -> Step {
               const auto mb =
                   static_cast<int>(args.integer("the megabytes", 0, std::numeric_limits<int>::max()));
               return [mb](ScriptContext& ctx) { ctx.engine().device().systemMemoryMB = mb; };
             }});
  table.add({.phrase = "restart", .usage = "restart", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.restart(); };
             }});
  table.add({.phrase = "app background", .usage = "app background", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().reportAppPause(true); };
             }});
  table.add({.phrase = "app return", .usage = "app return", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().reportAppPause(false); };
             }});
  table.add({.phrase = "net",
             .usage = "net " + engine::kReachabilityNames.wordList("|", "|"),
             .carriesAcrossRestart = true,
             .compile = [](ArgReader& args) -> Step {
               const engine::Reachability r = args.choice(engine::kReachabilityNames);
               return [r](ScriptContext& ctx) { ctx.engine().device().reachability = r; };
             }});
}

void addScenes(CommandTable& table) {
  table.add({.phrase = "load", .usage = "load NAME|INDEX", .compile = [](ArgReader& args) -> Step {
               const int index = args.scene();
               // As the engine's immediate load: the scene replaces the current one at the end of the
               // next frame; this runs that frame and the new scene's first, where its components start.
               return [index](ScriptContext& ctx) {
                 ctx.engine().scenes().load(index);
                 ctx.runFrames(2);
               };
             }});
  // A saved value written during play, as the game's own writes are (durable once its frame ends): a
  // script then loads the next case's level without a life of its own for each.
  table.add({.phrase = "store", .usage = "store KEY INT", .compile = [](ArgReader& args) -> Step {
               auto [key, value] = storeEntry(args);
               return [key = std::move(key), value = value](ScriptContext& ctx) {
                 ctx.engine().store().write(key, value);
               };
             }});
}

}  // namespace

void addSceneCommands(CommandTable& table) {
  addTime(table);
  addRun(table);
  addScenes(table);
}

}  // namespace script
