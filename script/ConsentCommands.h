#pragma once

namespace script {

class CommandTable;

// Play-script commands of the local consent module (host::ConsentHostModule): how this run's consent step
// ends. docs/play-scripts.md describes each one.
void addConsentCommands(CommandTable& table);

}  // namespace script
