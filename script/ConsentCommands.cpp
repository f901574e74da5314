#include "script/ConsentCommands.h"

#include "host/ConsentHostModule.h"
#include "script/ModuleCommands.h"

namespace script {

void addConsentCommands(CommandTable& table) {
  addModuleSetting<host::ConsentHostModule>(
      table, "consent", sdk::consent::kConsentOutcomeNames.wordList("|", "|"),
      [](ArgReader& args) -> std::function<void(host::ConsentHostModule&)> {
        const auto outcome = args.choice(sdk::consent::kConsentOutcomeNames);
        return [outcome](host::ConsentHostModule& m) { m.setConsentOutcome(outcome); };
      });
}

}  // namespace script
