/*
 * Pairs host module types with functions that add commands, then runs those whose module is
 * present in the host.
 */
#include "script/ModuleCommands.h"

#include "host/AdNetworkModule.h"
#include "host/ConsentHostModule.h"
#include "host/CrashReportModule.h"
#include "host/PhysicsModule.h"
#include "host/WindowModule.h"
#include "script/AdsCommands.h"
#include "script/ConsentCommands.h"
#include "script/CrashCommands.h"
#include "script/DriveCommands.h"
#include "script/WalkCommands.h"
#include "script/WindowCommands.h"

namespace script {

ModuleCommands ModuleCommands::forGame() {
  ModuleCommands commands;
  commands.on<host::AdNetworkModule>(addAdsCommands);
  commands.on<host::ConsentHostModule>(addConsentCommands);
  commands.on<host::CrashReportModule>(addCrashCommands);
  // The physics module has two entries, here and below; they are matched separately, so its
  // presence brings both sets of commands.
  commands.on<host::PhysicsModule>(addDriveCommands);
  commands.on<host::WindowModule>(addWindowCommands);
  commands.on<host::PhysicsModule>(addWalkCommands);
  return commands;
}

void ModuleCommands::addTo(CommandTable& table,
                           const std::vector<std::unique_ptr<host::HostModule>>& modules) const {
  for (const Entry& entry : entries_) {
    // The flag is gathered over all modules before adding, so an entry adds its commands once even
    // when several modules match it.
    bool present = false;
    for (const auto& m : modules) present = present || entry.matches(*m);
    if (present) entry.add(table);
  }
}

}  // namespace script
