#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// One word for one value of an enum. An alias is a spelling still accepted when reading (an older
// or a second spelling in use) but never written.
template <class E>
struct NameEntry {
  E value;
  std::string_view word;
  bool alias = false;
};

// The one table of words for an enum, shared by everything that reads or writes the enum as text:
// scene data, config/, the command line, play scripts and log lines. A value is written with its
// first entry that is not an alias; reading accepts every entry.
template <class E, std::size_t N>
class NameTable {
 public:
  constexpr explicit NameTable(std::array<NameEntry<E>, N> entries) : entries_(entries) {}

  std::optional<E> parse(std::string_view word) const {
    for (const auto& e : entries_) {
      if (e.word == word) return e.value;
    }
    return std::nullopt;
  }

  // The written word of `value`; empty for a value the table does not hold.
  std::string_view word(E value) const {
    for (const auto& e : entries_) {
      if (e.value == value && !e.alias) return e.word;
    }
    return {};
  }

  // The written words, for messages: "top, bottom or center"; with both joins "|", a usage's
  // "top|bottom|center".
  std::string wordList(std::string_view lastJoin = " or ", std::string_view join = ", ") const {
    std::string out;
    std::size_t written = 0, total = 0;
    for (const auto& e : entries_) total += e.alias ? 0 : 1;
    for (const auto& e : entries_) {
      if (e.alias) continue;
      if (written > 0) out += written + 1 == total ? lastJoin : join;
      out += e.word;
      ++written;
    }
    return out;
  }

  const std::array<NameEntry<E>, N>& entries() const { return entries_; }

 private:
  std::array<NameEntry<E>, N> entries_;
};

}  // namespace base
