/*
 * Adds the crash-deps setting, which reads a status word from the line and hands it to the crash
 * report module through setCrashDependencies().
 */
#include "script/CrashCommands.h"

#include "host/CrashReportModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addCrashCommands(CommandTable& table) {
  addModuleSetting<host::CrashReportModule>(
      table, "crash-deps", "STATUS", [](ArgReader& args) -> std::function<void(host::CrashReportModule&)> {
        const auto status = args.choice(sdk::crash::kDependencyStatusNames);
        return [status](host::CrashReportModule& m) { m.setCrashDependencies(status); };
      });
}

}  // namespace script
