#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptError.h"

namespace script {

// One word of a script line. A word is a run of characters up to white space; "quoted" stretches
// inside it may hold spaces and '#', with \" and \\ as the only escapes.
struct Token {
  std::string text;                // quotes removed, escapes applied
  bool quoted = false;             // the whole word is one quoted stretch: a text, never a name or a number
  std::size_t begin = 0, end = 0;  // where the word stands in ScriptLine::source
};

// A line that holds a command: its number in the file, its text without the comment, its words.
struct ScriptLine {
  int number = 0;
  std::string source;
  std::vector<Token> tokens;
};

// A play script split into words, one command a line. Empty lines and comments ('#' outside a quoted
// stretch, to the end of the line) are dropped. What the words mean is the CommandTable's business.
class PlayScript {
 public:
  // Never fails: a line that cannot be split (an open quote, an unknown escape) is left out and
  // listed in problems(), so one reading reports every bad line of the script.
  static PlayScript parse(std::string_view text);

  const std::vector<ScriptLine>& lines() const { return lines_; }
  const std::vector<ScriptProblem>& problems() const { return problems_; }

 private:
  std::vector<ScriptLine> lines_;
  std::vector<ScriptProblem> problems_;
};

}  // namespace script
