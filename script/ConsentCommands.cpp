#include "script/ConsentCommands.h"

#include "host/ConsentHostModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addConsentCommands(CommandTable& table) {
  addModuleSetting<host::ConsentHostModule>(
      table, "consent", "ok|deny|error|form-error",
      [](ArgReader& args) -> std::function<void(host::ConsentHostModule&)> {
        const auto outcome =
            *sdk::consent::consentOutcomeFromString(args.choice({"ok", "deny", "error", "form-error"}));
        return [outcome](host::ConsentHostModule& m) { m.setConsentOutcome(outcome); };
      });
}

}  // namespace script
