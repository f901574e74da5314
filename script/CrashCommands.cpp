#include "script/CrashCommands.h"

#include "base/BoundedJson.h"
#include "host/CrashReportModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addCrashCommands(CommandTable& table) {
  addModuleSetting<host::CrashReportModule>(
      table, "crash-deps", "STATUS", [](ArgReader& args) -> std::function<void(host::CrashReportModule&)> {
        const std::string name = args.word("the dependency status");
        const auto status = sdk::crash::dependencyStatusFromString(name);
        if (!status) {
          std::string names;
          for (auto n : sdk::crash::kDependencyStatusNames)
            names += (names.empty() ? "" : "|") + std::string(n);
          args.fail("expected " + names + ", found " + base::excerptOfText(name));
        }
        return [s = *status](host::CrashReportModule& m) { m.setCrashDependencies(s); };
      });
}

}  // namespace script
