#pragma once

namespace script {

class CommandTable;

// Play-script commands of the simulated ad network (host::AdNetworkModule): its settings, the player's side
// of an ad on screen, and expectations on requests and what is showing. docs/play-scripts.md describes each
// one.
void addAdsCommands(CommandTable& table);

}  // namespace script
