#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/GameHost.h"
#include "host/HostModule.h"
#include "script/ArgReader.h"
#include "script/CommandTable.h"
#include "script/ScriptContext.h"

namespace script {

// The play-script commands that host modules bring: for each kind of module, a function that adds its
// commands. A table gets them only for the modules the host really has, so a script naming a module
// the program lacks is refused like any unknown command. Steps find their module at run time through
// host::GameHost::module<M>().
class ModuleCommands {
 public:
  using AddCommands = std::function<void(CommandTable&)>;

  // The commands of the game's own modules (ads network, consent, crash reports).
  static ModuleCommands forGame();

  template <class M>
  void on(AddCommands add) {
    entries_.push_back(
        {[](const host::HostModule& m) { return dynamic_cast<const M*>(&m) != nullptr; }, std::move(add)});
  }

  void addTo(CommandTable& table, const std::vector<std::unique_ptr<host::HostModule>>& modules) const;

 private:
  struct Entry {
    std::function<bool(const host::HostModule&)> matches;
    AddCommands add;
  };
  std::vector<Entry> entries_;
};

// The module of type M in the running host; stops the run when the host has none.
template <class M>
M& moduleOf(ScriptContext& ctx) {
  M* m = ctx.host().template module<M>();
  if (!m) ctx.fail("the program runs without the module this command needs");
  return *m;
}

// A setting of a module that a script may make during play and, as `set PHRASE`, before the game
// starts (the boot scene's components ask at once, so a setting made after the first frame would come
// too late for them). Both carry into the next life after a `restart`, like the device settings. Before
// the game starts the module is not configured yet: the change waits until it is (ScriptContext::atBoot).
template <class M>
void addModuleSetting(CommandTable& table, const std::string& phrase, const std::string& arguments,
                      std::function<std::function<void(M&)>(ArgReader&)> read) {
  for (const bool before : {false, true}) {
    const std::string full = (before ? "set " : "") + phrase;
    table.add({.phrase = full,
               .usage = full + " " + arguments,
               .time = before ? CommandTime::BeforeStart : CommandTime::Play,
               .carriesAcrossRestart = true,
               .compile = [read](ArgReader& args) -> Step {
                 auto apply = read(args);
                 return
                     [apply](ScriptContext& ctx) { ctx.atBoot([&ctx, apply] { apply(moduleOf<M>(ctx)); }); };
               }});
  }
}

}  // namespace script
