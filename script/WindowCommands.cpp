/*
 * Adds the script commands that save a screenshot, write the layout to a file and check the layout
 * for a phone screen. Each command works in two stages: its compile function reads the arguments
 * and returns a step, and the step calls the window module when it is run with a script context.
 * The module describes a failure in a problem string, which the step passes on as a script
 * failure.
 */
#include "script/WindowCommands.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "host/WindowModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addWindowCommands(CommandTable& table) {
  table.add({.phrase = "screenshot", .usage = "screenshot FILE", .compile = [](ArgReader& args) -> Step {
               const std::string file = args.name("FILE");
               // The step runs after compile has returned, so it holds its own copy of the file
               // name, not a reference to a local.
               return [file](ScriptContext& ctx) {
                 std::string problem;
                 if (!moduleOf<host::WindowModule>(ctx).screenshot(file, problem)) ctx.fail(problem);
               };
             }});
  table.add({.phrase = "layout", .usage = "layout FILE WIDTH HEIGHT", .compile = [](ArgReader& args) -> Step {
               const std::string file = args.name("FILE");
               const int width = static_cast<int>(args.integer("WIDTH", 16, 8192));
               const int height = static_cast<int>(args.integer("HEIGHT", 16, 8192));
               return [file, width, height](ScriptContext& ctx) {
                 std::string problem;
                 if (!moduleOf<host::WindowModule>(ctx).writeLayout(file, width, height, problem))
                   ctx.fail(problem);
               };
             }});
  // The frame as a phone player meets it on a screen of that size: every button and driving control a
  // thumb's size, every text readable and whole, nothing off the screen or under the medium rectangle.
  table.add({.phrase = "expect layout",
             .usage = "expect layout WIDTH HEIGHT",
             .compile = [](ArgReader& args) -> Step {
               const int width = static_cast<int>(args.integer("WIDTH", 16, 8192));
               const int height = static_cast<int>(args.integer("HEIGHT", 16, 8192));
               return [width, height](ScriptContext& ctx) {
                 std::string problem;
                 std::vector<std::string> found;
                 // A false return means the check itself failed; layout faults come back in found
                 // instead.
                 if (!moduleOf<host::WindowModule>(ctx).layoutProblems(width, height, found, problem))
                   ctx.fail(problem);
                 if (found.empty()) return;
                 std::string all;
                 // Each entry starts on its own indented line, so two entries print as "2
                 // problem(s):" with two lines below it.
                 for (const std::string& line : found) all += "\n  " + line;
                 ctx.fail(fmt::format("a layout fit for a phone at {}x{}", width, height),
                          fmt::format("{} problem(s):{}", found.size(), all));
               };
             }});
}

}  // namespace script
