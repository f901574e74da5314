#pragma once

namespace script {

// What the program tells its caller. Scripts and CI read these, so the numbers never change.
enum ExitStatus : int {
  kExitOk = 0,
  kExitExpectationFailed = 1,  // the game was not where the play script expected it
  kExitBadScript = 2,          // a malformed play script, an unknown name, or a bad command line
  kExitBadData = 3,            // bad scene data or settings, or the engine failed during play
  kExitDataDirBusy = 4,        // another game is running on the same data folder
};

}  // namespace script
