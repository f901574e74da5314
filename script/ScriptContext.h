#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/FrameLoop.h"
#include "script/ObjectRef.h"

namespace engine {
class Component;
class Engine;
class SceneObject;
struct ClassInfo;
}  // namespace engine

namespace host {
class GameHost;
}  // namespace host

namespace script {

// What the command line says about how a script is played, beside the script itself.
struct ScriptOptions {
  // The cruising speed (m/s) of every `drive to` that gives none; unset, the command's own default.
  std::optional<double> cruise;
};

// What a command's step sees while it runs: the host and its engine, and the runner's services for
// running frames, naming objects, and stopping the run with a message.
class ScriptContext {
 public:
  using RestartHook = std::function<void()>;

  ScriptContext(host::GameHost& host, RestartHook restart, ScriptOptions options = {});

  host::GameHost& host() { return host_; }
  engine::Engine& engine();
  const ScriptOptions& options() const { return options_; }

  // Frames of 1/60 s of real time; a frame after which the engine has failed stops the run (status 3).
  void runFrames(long long count);

  // Stops the run with status 1: "expected …, found …".
  [[noreturn]] void fail(const std::string& expected, const std::string& found) const;
  // Stops the run with status 1 for a reason of its own (e.g. no object at a path).
  [[noreturn]] void fail(const std::string& reason) const;

  // The object a reference names now; stops the run when it names none.
  engine::SceneObject& resolve(const ObjectRef& ref);
  // The one live component of the class; stops the run when there is none or more than one.
  engine::Component& onlyComponent(const engine::ClassInfo& cls);

  // Work that waits until every scene file has been read and found good, just before the boot scene
  // loads (writes to the save, so that bad data leaves the save untouched). Runs at once after that.
  void atBoot(std::function<void()> work);
  std::vector<std::function<void()>> takeBootWork();
  bool booted() const { return booted_; }
  void setBooted() { booted_ = true; }

  // Ends the process as a kill would; the runner's parent starts the next life after this line.
  [[noreturn]] void restart();

  // Where `expect log` has read the log up to.
  std::size_t logCursor = 0;

 private:
  host::GameHost& host_;
  host::FrameLoop frames_{host_};
  RestartHook restart_;
  ScriptOptions options_;
  std::vector<std::function<void()>> bootWork_;
  bool ended_ = false;  // the game quit and its last frame ran
  bool booted_ = false;
};

}  // namespace script
