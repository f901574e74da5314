#pragma once

namespace script {

class CommandTable;

// Play-script commands of the local crash reporter (host::CrashReportModule): whether its dependencies are
// there. docs/play-scripts.md describes each one.
void addCrashCommands(CommandTable& table);

}  // namespace script
