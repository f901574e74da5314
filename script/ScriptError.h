#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace script {

// One thing wrong with a play script, found before anything runs.
struct ScriptProblem {
  int line = 0;  // 1-based line of the script
  std::string reason;
};

// A play script that cannot run: every problem found, in line order.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::vector<ScriptProblem> problems);
  ScriptError(int line, const std::string& reason);
  const std::vector<ScriptProblem>& problems() const { return problems_; }

 private:
  std::vector<ScriptProblem> problems_;
};

}  // namespace script
