#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneManager.h"
#include "script/ArgReader.h"
#include "script/PlayScript.h"

namespace engine {
class ClassRegistry;
}

namespace script {

class ScriptContext;

// What a command does when its line is reached.
using Step = std::function<void(ScriptContext&)>;

enum class CommandTime {
  BeforeStart,  // only before the game starts: settings of the run (the `set` commands)
  Play,         // the first of these starts the game
};

// One command of the play-script language: the words that name it, and how its arguments become a
// step. `compile` reads every argument through the ArgReader, so a bad line fails before anything runs.
struct CommandSpec {
  std::string phrase;  // one or more words, e.g. "frames" or "expect key"
  std::string usage;   // shown with every error of the line, e.g. "expect key KEY INT"
  CommandTime time = CommandTime::Play;
  // Run again at the start of every later life after a `restart` (device settings, field overrides).
  bool carriesAcrossRestart = false;
  std::function<Step(ArgReader&)> compile;
};

struct CompiledLine {
  int number = 0;
  std::string source;
  const CommandSpec* spec = nullptr;
  Step step;
};

// Word → command. The runner fills it with the built-in commands, each host module adds its own.
class CommandTable {
 public:
  CommandTable(const engine::ClassRegistry& registry, std::vector<engine::SceneInfo> scenes);

  // Throws std::logic_error when the phrase is taken.
  void add(CommandSpec spec);

  // Checks every line and turns it into a step; throws ScriptError listing every problem.
  std::vector<CompiledLine> compile(const PlayScript& script) const;

  const engine::ClassRegistry& registry() const { return registry_; }
  const std::vector<engine::SceneInfo>& scenes() const { return scenes_; }
  std::vector<const CommandSpec*> commands() const;

 private:
  // The command whose phrase matches the most leading words of the line; `words` says how many.
  const CommandSpec* match(const ScriptLine& line, std::size_t& words) const;
  std::string unknownCommand(const ScriptLine& line) const;

  const engine::ClassRegistry& registry_;
  std::vector<engine::SceneInfo> scenes_;
  std::map<std::string, CommandSpec, std::less<>> specs_;
  std::size_t longestPhrase_ = 1;
};

}  // namespace script
