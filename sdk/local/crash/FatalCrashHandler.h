#pragma once

#include <filesystem>

namespace sdk::crash {

// The process-wide hooks behind "report uncaught exceptions as fatal": std::set_terminate and the
// handlers of SIGSEGV, SIGABRT, SIGFPE, SIGILL and SIGBUS. Each writes one report (time, what
// happened, a stack trace) into the crash folder and lets the process end as it would have.
//
// A process has one set of these hooks, so the class is all static. Install and uninstall on one
// thread; the hooks themselves may fire on any thread.
class FatalCrashHandler {
 public:
  // Creates the folder and fixes the report's file name now, so the signal handler has nothing left to
  // compute but the time. False when the folder cannot be made or its path is too long.
  static bool install(const std::filesystem::path& crashFolder);
  // Puts back the handlers that were there before install().
  static void uninstall();
  static bool installed();
};

}  // namespace sdk::crash
