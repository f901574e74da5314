#include "base/BoundedJson.h"

namespace base {

namespace {
using nlohmann::json;

// Thrown from inside the parser's events, caught below with the byte it had reached.
struct TooDeep {};

// nlohmann's own builder of the value, with the nesting counted on the way. Its parser with a
// callback would count it too, but it calls the callback through a std::function at every value
// and keeps a second stack: a route scene of a few megabytes parses a fifth faster this way.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(json& out) : dom_(out, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& text) { return dom_.number_float(v, text); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool end_object() { return close() && dom_.end_object(); }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() { return close() && dom_.end_array(); }
  bool key(json::string_t& v) { return dom_.key(v); }
  // Throws the parser's own exception, as json::parse does.
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return dom_.parse_error(at, token, e);
  }

 private:
  // `depth_` counts the containers around the one that starts, so the outermost starts at 0.
  bool open() {
    if (depth_ >= kMaxJsonDepth) throw TooDeep{};
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
};
}  // namespace

json parseBoundedJson(std::string_view text) {
  try {
    json out;
    BoundedBuilder builder(out);
    json::sax_parse(text.begin(), text.end(), &builder);
    return out;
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
