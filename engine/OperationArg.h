#pragma once

#include <string>
#include <string_view>

namespace engine {

// The argument an operation takes, as registered: none, an integer or a text.
enum class OpArg { None, Int, Text };

// "no argument", "an integer", "a text": for messages that compare what is taken with what is given.
constexpr std::string_view describe(OpArg kind) {
  switch (kind) {
    case OpArg::Int:
      return "an integer";
    case OpArg::Text:
      return "a text";
    case OpArg::None:
      break;
  }
  return "no argument";
}

// The argument one call of an operation is given: by a button binding in the scene data, by a play
// script's `call`, or none (a DelayedCall, an operation run by name).
struct OperationArg {
  OpArg kind = OpArg::None;
  int integer = 0;
  std::string text;

  static OperationArg none() { return {}; }
  static OperationArg of(int value) { return {OpArg::Int, value, {}}; }
  static OperationArg of(std::string value) { return {OpArg::Text, 0, std::move(value)}; }
};

}  // namespace engine
