#pragma once

#include <stdexcept>
#include <string>

#include "script/ExitStatus.h"

namespace script {

// Ends a life of a play script while it runs: a failed expectation, a name that finds nothing, or the
// engine failing. The runner prints the message with the line and exits with the status.
class ScriptStop : public std::runtime_error {
 public:
  ScriptStop(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

}  // namespace script
