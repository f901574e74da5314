/*
 * Condenses a list of script problems into a one-line exception message, keeping the full list
 * beside it.
 */
#include "script/ScriptError.h"

namespace script {

namespace {
std::string summary(const std::vector<ScriptProblem>& problems) {
  if (problems.empty()) return "bad play script";
  std::string text = "line " + std::to_string(problems.front().line) + ": " + problems.front().reason;
  // Three problems give the first one's text plus " (and 2 more)".
  if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
  return text;
}
}  // namespace

// Bases are initialized before members, so summary reads the list before it is moved from.
ScriptError::ScriptError(std::vector<ScriptProblem> problems)
    : std::runtime_error(summary(problems)), problems_(std::move(problems)) {}

ScriptError::ScriptError(int line, const std::string& reason)
    : ScriptError(std::vector{ScriptProblem{line, reason}}) {}

}  // namespace script
