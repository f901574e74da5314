#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/NameTable.h"
#include "script/ObjectRef.h"
#include "script/PlayScript.h"

namespace engine {
class ClassRegistry;
struct ClassInfo;
struct FieldInfo;
struct OperationInfo;
}  // namespace engine

namespace script {

class CommandTable;
struct CommandSpec;

struct FieldName {
  const engine::ClassInfo* cls = nullptr;
  const engine::FieldInfo* field = nullptr;
};

struct OperationName {
  const engine::ClassInfo* cls = nullptr;
  const engine::OperationInfo* op = nullptr;
};

// The arguments of one command, read in order: the one small grammar every command shares.
// Each reader checks its word and throws ScriptError (line and reason, with the command's usage)
// when it is missing or malformed, or names a class, field or operation the registry does not know.
class ArgReader {
 public:
  ArgReader(const ScriptLine& line, std::size_t first, const CommandSpec& spec, const CommandTable& table);

  const ScriptLine& line() const { return line_; }
  const CommandTable& table() const { return table_; }
  const engine::ClassRegistry& registry() const;
  bool atEnd() const { return at_ >= line_.tokens.size(); }
  // The next word, or null at the end; it stays to be read.
  const Token* peek() const { return atEnd() ? nullptr : &line_.tokens[at_]; }

  // A bare word (not quoted).
  std::string word(std::string_view what);
  // One of the given bare words.
  std::string choice(std::initializer_list<std::string_view> options);
  // A bare word of the table (its aliases too): the words scene data and settings use for the value.
  template <class E, std::size_t N>
  E choice(const base::NameTable<E, N>& names) {
    return *choice(names, {});
  }
  // The same, or the bare word `extra` ("all", "none"), which reads as std::nullopt.
  template <class E, std::size_t N>
  std::optional<E> choice(const base::NameTable<E, N>& names, std::string_view extra) {
    std::string list = names.wordList("|", "|");
    if (!extra.empty()) list += "|" + std::string(extra);
    const Token& t = next(list);
    if (!t.quoted) {
      if (!extra.empty() && t.text == extra) return std::nullopt;
      if (auto value = names.parse(t.text)) return value;
    }
    failChoice(list, t);
  }
  // A bare word or a quoted text.
  std::string name(std::string_view what);
  // A quoted text.
  std::string text(std::string_view what);
  std::int64_t integer(std::string_view what, std::int64_t min, std::int64_t max);
  double number(std::string_view what);
  bool boolean(std::string_view what);
  // The rest of the line as one JSON value.
  nlohmann::json jsonValue(std::string_view what);

  const engine::ClassInfo& className();
  FieldName field();          // CLASS.FIELD
  OperationName operation();  // CLASS.OPERATION
  ObjectRef ref();
  // A scene of the table's scene list, by its build index (digits) or by its name.
  int scene();

  // Nothing may follow.
  void end();
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  const Token& next(std::string_view what);
  [[noreturn]] void failChoice(const std::string& list, const Token& found) const;
  std::pair<const engine::ClassInfo*, std::string> member(std::string_view what);

  const ScriptLine& line_;
  std::size_t at_;
  const CommandSpec& spec_;
  const CommandTable& table_;
};

}  // namespace script
