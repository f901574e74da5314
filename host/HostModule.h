#pragma once

namespace CLI {
class App;
}

namespace host {

class GameHost;

// A piece of the program that plugs into the host: an SDK layer that must be built before the first
// scene. gameModules() lists them. A module that must move on with the frames registers an
// engine::FrameListener of its own in configure (the engine's seam, engine/EngineListeners.h). What play
// scripts can do with a module is the play-script language's business (script/), which finds it through
// GameHost::module<M>().
//
// A module is created before the command line is read and before any play-script life begins; the
// play-script runner forks one process per life, so the constructor must not start threads (do that in
// configure). Each life gets its own copy of the module as it was after the command line was read.
class HostModule {
 public:
  virtual ~HostModule();

  // Options of its own on the program's command line (e.g. settings of a simulated service).
  virtual void addOptions(CLI::App&) {}
  // Before the first scene loads: read config/, provide services through engine().services().
  // Throws engine::SceneDataError for bad settings, naming the file, the place and the reason.
  virtual void configure(GameHost&) {}
};

}  // namespace host
