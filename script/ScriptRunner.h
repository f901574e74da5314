#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/GameHost.h"
#include "host/HostModule.h"
#include "script/ModuleCommands.h"
#include "script/ScriptContext.h"

namespace script {

class PlayScript;

// Plays a script against the game, headless. The whole script is checked before anything runs; then
// each life of the game runs in a child process of its own, so that `restart` can end it as a kill
// would (no flush, no clean shutdown) and the next life starts from the boot scene on the same save.
//
// Messages go to stderr as "SCRIPT:LINE: ...". The result is an ExitStatus, or 128 + the signal for a
// life that crashed.
class ScriptRunner {
 public:
  // `commands` says which play-script commands each kind of module brings.
  ScriptRunner(host::GameHostSettings settings, std::vector<std::unique_ptr<host::HostModule>> modules,
               ModuleCommands commands = ModuleCommands::forGame(), ScriptOptions options = {});
  ~ScriptRunner();

  // `name` is how messages name the script (its file).
  int run(const std::string& text, const std::string& name);

  // What the lives of the last run played, summed: the time the game's clock went through (its
  // unscaled time, a paused stretch included) and the frames. A life that crashed tells nothing.
  struct Played {
    double seconds = 0;
    std::int64_t frames = 0;
  };
  const Played& played() const { return played_; }

 private:
  // In the parent: every line against the commands of the built-in table and the modules.
  bool check(const PlayScript& script);
  // In a child: one life, from the compiled line `from` on. Returns its exit status, or does not return
  // at all when it reaches `restart`. Either way it tells `noteFd` what it played and, for a restart,
  // where to go on.
  int runLife(const PlayScript& script, std::size_t from, int noteFd);
  void report(int line, const std::string& source, const std::string& message) const;

  host::GameHostSettings settings_;
  std::vector<std::unique_ptr<host::HostModule>> modules_;
  ModuleCommands commands_;
  ScriptOptions options_;
  std::string name_;
  Played played_;
};

}  // namespace script
