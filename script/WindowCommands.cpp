#include "script/WindowCommands.h"

#include "host/WindowModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addWindowCommands(CommandTable& table) {
  table.add({.phrase = "screenshot", .usage = "screenshot FILE", .compile = [](ArgReader& args) -> Step {
               const std::string file = args.name("FILE");
               return [file](ScriptContext& ctx) {
                 std::string problem;
                 if (!moduleOf<host::WindowModule>(ctx).screenshot(file, problem)) ctx.fail(problem);
               };
             }});
}

}  // namespace script
