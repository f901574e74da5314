/*
 * Turns the words after a command's phrase into checked values. A cursor moves forward over the
 * line's tokens: nearly every reader takes one token through `next`, checks its form and hands
 * back the value, while `jsonValue` takes all that is left. Class, field and operation names are
 * looked up in the command table's registry, scenes in its scene list. A bad word ends in `fail`,
 * which throws, so code after a check can rely on it. Readers must be called in the order the
 * arguments are written, with `end` last to refuse leftovers.
 */
#include "script/ArgReader.h"

#include <charconv>
#include <cmath>

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "script/CommandTable.h"
#include "script/ScriptError.h"

namespace script {

namespace {

// The whole of `digits` must be one unsigned number: a sign, a blank, a trailing letter or a value
// too large for size_t makes it false.
bool parseIndex(std::string_view digits, std::size_t& out) {
  if (digits.empty()) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// Takes `.child(K)` steps off the end of `text`, first step first.
bool stripChildSteps(std::string_view& text, std::vector<std::size_t>& steps) {
  // Steps are peeled from the right, so they are gathered in reverse and turned round at the end:
  // `A.b.child(1).child(2)` collects 2, then 1, leaves `A.b` in `text` and gives the steps 1, 2. A
  // closing bracket with no `.child(` before it counts as malformed, not as part of a name.
  static constexpr std::string_view kStep = ".child(";
  std::vector<std::size_t> reversed;
  while (!text.empty() && text.back() == ')') {
    const std::size_t open = text.rfind(kStep);
    if (open == std::string_view::npos) return false;
    std::size_t k = 0;
    // The length cannot wrap below zero: `text` ends in `)` and kStep in `(`, so the bracket lies
    // after the step found. With `.child()` it is 0, which parseIndex refuses.
    if (!parseIndex(text.substr(open + kStep.size(), text.size() - 1 - open - kStep.size()), k)) return false;
    reversed.push_back(k);
    text = text.substr(0, open);
  }
  steps.assign(reversed.rbegin(), reversed.rend());
  return true;
}

}  // namespace

// `first` is the number of words the command's phrase took, so reading starts at the first
// argument. The line, spec and table are kept by reference and must outlive the reader.
ArgReader::ArgReader(const ScriptLine& line, std::size_t first, const CommandSpec& spec,
                     const CommandTable& table)
    : line_(line), at_(first), spec_(spec), table_(table) {}

const engine::ClassRegistry& ArgReader::registry() const {
  return table_.registry();
}

void ArgReader::fail(const std::string& reason) const {
  throw ScriptError(line_.number, reason + " (usage: " + spec_.usage + ")");
}

const Token& ArgReader::next(std::string_view what) {
  // The check comes before the index, so no reader can run past the last token.
  if (atEnd()) fail("missing " + std::string(what));
  return line_.tokens[at_++];
}

std::string ArgReader::word(std::string_view what) {
  const Token& t = next(what);
  if (t.quoted)
    fail("expected " + std::string(what) + ", found the text \"" + base::excerptOfText(t.text) + "\"");
  return t.text;
}

std::string ArgReader::choice(std::initializer_list<std::string_view> options) {
  std::string list;
  // The list is built before the word is read, so that a missing word is reported with the same
  // options as a wrong one.
  for (auto o : options) list += (list.empty() ? "" : "|") + std::string(o);
  const Token& t = next(list);
  if (!t.quoted) {
    for (auto o : options) {
      // Options match bare words only: a quoted one fails even when its text is the same.
      if (t.text == o) return t.text;
    }
  }
  failChoice(list, t);
}

void ArgReader::failChoice(const std::string& list, const Token& found) const {
  fail("expected " + list + ", found \"" + base::excerptOfText(found.text) + "\"");
}

std::string ArgReader::name(std::string_view what) {
  return next(what).text;
}

std::string ArgReader::text(std::string_view what) {
  const Token& t = next(what);
  if (!t.quoted) fail("expected " + std::string(what) + " in quotes, found " + base::excerptOfText(t.text));
  return t.text;
}

std::int64_t ArgReader::integer(std::string_view what, std::int64_t min, std::int64_t max) {
  const Token& t = next(what);
  std::int64_t value = 0;
  const char* begin = t.text.data();
  const char* end = begin + t.text.size();
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // from_chars stops at the first character it cannot use, so `stop != end` is what refuses `12x`.
  // A number too large for 64 bits sets `ec` and is reported here, before the range check.
  if (t.quoted || t.text.empty() || ec != std::errc() || stop != end) {
    fail("expected " + std::string(what) + " (a whole number), found " +
         (t.quoted ? "\"" + base::excerptOfText(t.text) + "\"" : base::excerptOfText(t.text)));
  }
  if (value < min || value > max) {
    fail(std::string(what) + " must be within " + std::to_string(min) + " and " + std::to_string(max) +
         ", found " + base::excerptOfText(t.text));
  }
  return value;
}

double ArgReader::number(std::string_view what) {
  const Token& t = next(what);
  double value = 0;
  const char* begin = t.text.data();
  const char* end = begin + t.text.size();
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // from_chars also reads `inf` and `nan`, so the finite check is needed to keep them away from
  // the commands.
  if (t.quoted || t.text.empty() || ec != std::errc() || stop != end || !std::isfinite(value)) {
    fail("expected " + std::string(what) + " (a number), found " +
         (t.quoted ? "\"" + base::excerptOfText(t.text) + "\"" : base::excerptOfText(t.text)));
  }
  return value;
}

bool ArgReader::boolean(std::string_view what) {
  const Token& t = next(what);
  if (!t.quoted && t.text == "true") return true;
  if (!t.quoted && t.text == "false") return false;
  fail("expected " + std::string(what) + " (true or false), found " + base::excerptOfText(t.text));
}

nlohmann::json ArgReader::jsonValue(std::string_view what) {
  if (atEnd()) fail("missing " + std::string(what));
  // The value is cut from the source line rather than joined from tokens, so its own quotes and
  // spacing reach the parser as written.
  const std::string raw = line_.source.substr(line_.tokens[at_].begin);
  // Everything is now consumed: `end` passes afterwards, and another reader would report a missing
  // word.
  at_ = line_.tokens.size();
  // Bounded: the field decoders and their messages walk the value recursively, so a value nested
  // thousands deep would overflow the stack; a number past a double's range is refused here too.
  try {
    return base::parseBoundedJson(raw);
  } catch (const base::JsonTextError& e) {
    fail(std::string(what) + " is not one JSON value the game takes (" + e.what() +
         "): " + base::excerptOfText(raw));
  }
}

const engine::ClassInfo& ArgReader::className() {
  const std::string name = word("a component class");
  const engine::ClassInfo* info = registry().find(name);
  if (!info) fail("unknown component class \"" + name + "\"");
  return *info;
}

std::pair<const engine::ClassInfo*, std::string> ArgReader::member(std::string_view what) {
  const std::string written = word(what);
  const std::size_t dot = written.find('.');
  // The split is at the first dot, and both sides must have text: `A.b.c` gives class `A` and
  // member `b.c`, while `.b` and `A.` are refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 == written.size()) {
    fail("expected " + std::string(what) + ", found " + written);
  }
  const std::string cls = written.substr(0, dot);
  const engine::ClassInfo* info = registry().find(cls);
  if (!info) fail("unknown component class \"" + cls + "\"");
  return {info, written.substr(dot + 1)};
}

FieldName ArgReader::field() {
  auto [info, name] = member("CLASS.FIELD");
  const engine::FieldInfo* f = info->field(name);
  if (!f) fail(info->name + " has no field \"" + name + "\"");
  return {info, f};
}

OperationName ArgReader::operation() {
  auto [info, name] = member("CLASS.OPERATION");
  const engine::OperationInfo* op = info->operation(name);
  if (!op) fail(info->name + " has no operation \"" + name + "\"");
  return {info, op};
}

// Reads a word as either a path or a field of a class. A bare `A.list[2].child(0)` first loses its
// child step, then splits at the dot into class `A` and member `list[2]`, which gives index 2 and
// field `list`. The class, the field and its kind are checked here; whether the element or the
// child exists is not.
ObjectRef ArgReader::ref() {
  const Token& t = next("an object (CLASS.FIELD, CLASS.FIELD[I] or a path)");
  ObjectRef ref;
  ref.written = t.text;
  // A quoted word is always a path: that is how a name with a dot or a space is written.
  if (t.quoted) {
    if (t.text.empty()) fail("an empty object path");
    ref.path = t.text;
    return ref;
  }
  std::string_view base = t.text;
  if (!stripChildSteps(base, ref.children))
    fail("malformed .child(K) step in " + base::excerptOfText(t.text));
  if (base.empty()) fail("expected an object before .child(K) in " + base::excerptOfText(t.text));
  const std::size_t dot = base.find('.');
  // A slash anywhere, or no dot at all, makes the word a path; only what is left is taken as
  // CLASS.FIELD.
  if (base.find('/') != std::string_view::npos || dot == std::string_view::npos) {
    ref.path = std::string(base);
    return ref;
  }

  std::string_view member = base.substr(dot + 1);
  if (!member.empty() && member.back() == ']') {
    const std::size_t open = member.find('[');
    std::size_t index = 0;
    // The brackets must hold digits only: for `list[2]` the opening one is at 4 and the length is
    // 7 - 4 - 2 = 1. Empty brackets fail in parseIndex.
    if (open == std::string_view::npos ||
        !parseIndex(member.substr(open + 1, member.size() - open - 2), index)) {
      fail("malformed index in " + base::excerptOfText(t.text) + " (expected CLASS.FIELD[I])");
    }
    ref.index = index;
    member = member.substr(0, open);
  }
  const std::string cls(base.substr(0, dot));
  ref.cls = registry().find(cls);
  if (!ref.cls)
    fail("unknown component class \"" + cls + "\" (a path whose name holds a dot is written in quotes)");
  ref.field = ref.cls->field(member);
  if (!ref.field) fail(cls + " has no field \"" + std::string(member) + "\"");
  // A field without `objectAt` gives no way to reach an object, so it cannot stand as a reference.
  if (!ref.field->objectAt) {
    fail(cls + "." + ref.field->name + " holds " + ref.field->type + ", not a reference to an object");
  }
  // Whether an index is required or forbidden hangs on this exact type text, so the two must
  // change together.
  const bool isArray = std::string_view(ref.field->type) == "an array";
  if (isArray && !ref.index) fail(cls + "." + ref.field->name + " is an array: name an element, as in [0]");
  if (!isArray && ref.index) fail(cls + "." + ref.field->name + " is a single reference: it takes no [I]");
  return ref;
}

int ArgReader::scene() {
  const auto& scenes = table_.scenes();
  const Token* t = peek();
  // Only bare digits count as a build index. A scene whose name is all digits can still be named
  // in quotes, and at the end of the line `name` below reports the missing word.
  if (t && !t->quoted && !t->text.empty() && t->text.find_first_not_of("0123456789") == std::string::npos) {
    // The size is made signed before the subtraction, so an empty scene list gives a maximum of -1
    // and refuses every index instead of wrapping round.
    return static_cast<int>(integer("the build index", 0, static_cast<std::int64_t>(scenes.size()) - 1));
  }
  const std::string found = name("the scene's build index or name");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // With two scenes of the same name, the first in the list is taken.
    if (scenes[i].name == found) return static_cast<int>(i);
  }
  fail("no scene named \"" + found + "\" in the scene list");
}

void ArgReader::end() {
  if (!atEnd()) fail("unexpected \"" + line_.tokens[at_].text + "\" after the command");
}

}  // namespace script
