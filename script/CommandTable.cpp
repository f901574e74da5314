/*
 * Keeps the commands by phrase and compiles a script against them. Commands are added first;
 * `compile` then finds each line's command by its longest matching phrase, lets that command read
 * its arguments through an ArgReader and collects the resulting steps. Problems are gathered over
 * the whole script and thrown together, so a script with one bad line yields no steps at all.
 */
#include "script/CommandTable.h"

#include <set>
#include <stdexcept>

#include "script/ScriptError.h"

namespace script {

namespace {
std::size_t wordCount(std::string_view phrase) {
  // One more than the number of spaces, which holds because `add` has already refused empty
  // phrases and stray or double spaces.
  std::size_t count = 1;
  for (char c : phrase) count += c == ' ' ? 1 : 0;
  return count;
}
}  // namespace

CommandTable::CommandTable(const engine::ClassRegistry& registry, std::vector<engine::SceneInfo> scenes)
    : registry_(registry), scenes_(std::move(scenes)) {}

void CommandTable::add(CommandSpec spec) {
  if (spec.phrase.empty() || spec.phrase.front() == ' ' || spec.phrase.back() == ' ' ||
      spec.phrase.find("  ") != std::string::npos || !spec.compile) {
    throw std::logic_error("malformed play-script command \"" + spec.phrase + "\"");
  }
  longestPhrase_ = std::max(longestPhrase_, wordCount(spec.phrase));
  // Copied because `spec` is moved from on the next line, while the phrase is still needed as the
  // key and in the message.
  std::string phrase = spec.phrase;
  if (!specs_.emplace(phrase, std::move(spec)).second) {
    throw std::logic_error("play-script command \"" + phrase + "\" added twice");
  }
}

std::vector<const CommandSpec*> CommandTable::commands() const {
  std::vector<const CommandSpec*> out;
  // The pointers lead into the map, whose entries stay put when more are added; they last as long
  // as the table. The order is by phrase.
  for (const auto& [phrase, spec] : specs_) out.push_back(&spec);
  return out;
}

const CommandSpec* CommandTable::match(const ScriptLine& line, std::size_t& words) const {
  std::string phrase;
  const CommandSpec* best = nullptr;
  // The search goes on after a miss, since the first word of a longer phrase need not be a command
  // itself, and after a hit, so that a longer phrase wins over a shorter one. `words` is left
  // alone when nothing matches.
  for (std::size_t i = 0; i < line.tokens.size() && i < longestPhrase_; ++i) {
    // A command's words are bare: a quoted word is always an argument.
    if (line.tokens[i].quoted) break;
    if (i > 0) phrase += ' ';
    phrase += line.tokens[i].text;
    if (auto it = specs_.find(phrase); it != specs_.end()) {
      best = &it->second;
      words = i + 1;
    }
  }
  return best;
}

std::string CommandTable::unknownCommand(const ScriptLine& line) const {
  // Needs a line with at least one token.
  const std::string& first = line.tokens.front().text;
  std::set<std::string> next;
  for (const auto& [phrase, spec] : specs_) {
    if (phrase.size() > first.size() && phrase.compare(0, first.size(), first) == 0 &&
        phrase[first.size()] == ' ') {
      const std::size_t end = phrase.find(' ', first.size() + 1);
      // Takes just the second word of the phrase: from `expect key`, with `expect` first, it is
      // the text from position 7, `key`. The set drops repeats from phrases that share it and
      // sorts the list.
      next.insert(phrase.substr(first.size() + 1,
                                end == std::string::npos ? std::string::npos : end - first.size() - 1));
    }
  }
  if (next.empty()) return "unknown command \"" + first + "\"";
  std::string list;
  for (const auto& word : next) list += (list.empty() ? "" : ", ") + word;
  const std::string given = line.tokens.size() > 1 ? " " + line.tokens[1].text : "";
  return "unknown command \"" + first + given + "\" (after \"" + first + "\" comes one of: " + list + ")";
}

std::vector<CompiledLine> CommandTable::compile(const PlayScript& script) const {
  std::vector<CompiledLine> out;
  std::vector<ScriptProblem> problems;
  int startedAt = 0;  // the line of the first command that starts the game
  for (const ScriptLine& line : script.lines()) {
    std::size_t words = 0;
    const CommandSpec* spec = match(line, words);
    if (!spec) {
      problems.push_back({line.number, unknownCommand(line)});
      continue;
    }
    if (spec->time == CommandTime::BeforeStart && startedAt != 0) {
      problems.push_back({line.number, "\"" + spec->phrase +
                                           "\" sets up the run, so it comes before the game starts "
                                           "(the game started at line " +
                                           std::to_string(startedAt) + ")"});
      continue;
    }
    // Set before the arguments are read, so a starting command counts even when its own arguments
    // are wrong, and later settings are still reported as too late.
    if (spec->time == CommandTime::Play && startedAt == 0) startedAt = line.number;
    try {
      // The reader lives for this one line only, so a step must not hold on to it.
      ArgReader args(line, words, *spec, *this);
      Step step = spec->compile(args);
      args.end();
      // `spec` points into this table, which must outlive the compiled lines.
      out.push_back({line.number, line.source, spec, std::move(step)});
    } catch (const ScriptError& e) {
      problems.insert(problems.end(), e.problems().begin(), e.problems().end());
    }
  }
  if (!problems.empty()) throw ScriptError(std::move(problems));
  return out;
}

}  // namespace script
