#include "base/BoundedJson.h"

namespace base {

namespace {
using nlohmann::json;

// Thrown from inside the parser's callback, caught below with the byte it had reached.
struct TooDeep {};
}  // namespace

json parseBoundedJson(std::string_view text) {
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    // `depth` counts the containers around the one that starts, so the outermost starts at 0.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), limitDepth);
  } catch (const TooDeep&) {
    // The callback cannot see the offset; the first container past the limit starts where the
    // (kMaxJsonDepth + 1)-th unclosed bracket is, which is what we report.
    std::size_t byte = 0;
    int open = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (inString) {
        if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          inString = false;
        }
      } else if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++open > kMaxJsonDepth) {
          byte = i + 1;
          break;
        }
      } else if (c == ']' || c == '}') {
        --open;
      }
    }
    throw JsonTextError(byte, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const json::parse_error& e) {
    throw JsonTextError(e.byte, std::string("not valid JSON: ") + e.what());
  } catch (const json::exception& e) {
    // Numbers past the range of a double arrive as out_of_range, not as parse errors.
    throw JsonTextError(0, std::string("not valid JSON: ") + e.what());
  }
}

std::string excerptOf(const json& value, std::size_t limit) {
  return excerptOfText(value.dump(-1, ' ', false, json::error_handler_t::replace), limit);
}

std::string excerptOfText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Back off to the start of a UTF-8 sequence, so the cut never splits a character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace base
