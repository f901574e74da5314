// A play script's text, read and checked as the runner does before the first life: split into words,
// then every line compiled against the real command table (built-in commands, the host modules' own,
// the game's classes and scenes). Bad lines must come back as problems or a ScriptError; anything else
// that escapes, and any fault on the way, is a finding. No step is run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "game/GameClasses.h"
#include "game/shell/SceneList.h"
#include "host/GameModules.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/ModuleCommands.h"
#include "script/PlayScript.h"
#include "script/ScriptError.h"

namespace {

struct Table {
  Table() {
    game::registerGameClasses(registry);
    table = std::make_unique<script::CommandTable>(registry, game::sceneList());
    script::addBuiltinCommands(*table);
    script::ModuleCommands::forGame().addTo(*table, modules);
  }

  engine::ClassRegistry registry;
  std::vector<std::unique_ptr<host::HostModule>> modules = host::gameModules();
  std::unique_ptr<script::CommandTable> table;
};

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "play_script: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Table table;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const script::PlayScript script = script::PlayScript::parse(text);
  for (const script::ScriptLine& line : script.lines()) {
    if (line.tokens.empty()) finding("a line without words was kept");
    for (const script::Token& token : line.tokens) {
      if (token.begin > token.end || token.end > line.source.size()) finding("a word outside its line");
    }
  }
  try {
    (void)table.table->compile(script);
  } catch (const script::ScriptError& e) {
    if (e.problems().empty()) finding("a ScriptError that names no problem");
  }
  return 0;
}
