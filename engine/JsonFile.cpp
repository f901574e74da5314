/*
 * Turns a file into parsed JSON in two steps: the bytes are fetched under a size limit, then
 * parsed and, if asked, checked to be an object. Failures of either step leave as a SceneDataError
 * carrying the caller's name for the file. readIfPresent joins the two steps, and read adds only
 * the refusal of a missing file. Nothing is kept between calls.
 */
#include "engine/JsonFile.h"

#include "base/BoundedJson.h"
#include "base/RegularFile.h"
#include "engine/SceneDataError.h"

namespace engine {

namespace {

using nlohmann::json;

// The parser reports a number past the range of a double without its offset; a second, event-only
// pass over the text finds where it stands (the parser stops right after it).
class FindFirstError : public nlohmann::json_sax<json> {
 public:
  // Stays 0 when the pass meets no error, which place() then shows as no place at all.
  std::size_t byte = 0;
  std::string token;

  // Returning true tells the parser to go on; the values are dropped, so this pass builds no
  // document.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception&) override {
    // Position and token are copied here because the pass ends with the false below.
    byte = position;
    token = lastToken;
    return false;
  }
};

// 0 stands for an unknown place and gives an empty string; 17 gives "byte 17".
std::string place(std::size_t byte) {
  return byte == 0 ? std::string() : "byte " + std::to_string(byte);
}

json parseText(const std::string& text, const std::string& name) {
  try {
    return base::parseBoundedJson(text);
  } catch (const base::JsonTextError& e) {
    // A byte other than 0 means the error already knows its place, so the text is parsed a second
    // time only for errors without one, such as the one for 1e999.
    if (e.byte() != 0) throw SceneDataError(name, place(e.byte()), e.what());
    FindFirstError finder;
    json::sax_parse(text, &finder);
    // Without a token there is no number to quote, so the first error's own words are kept.
    if (finder.token.empty()) throw SceneDataError(name, place(finder.byte), e.what());
    throw SceneDataError(name, place(finder.byte),
                         "number " + base::excerptOfText(finder.token) + " is past the range of a double");
  }
}

const char* kindOf(const json& value) {
  return value.type_name();
}

}  // namespace

namespace {

// The file's bytes; nullopt for a missing file.
std::optional<std::string> textIfPresent(const std::filesystem::path& file, const std::string& name,
                                         std::size_t maxBytes) {
  // Missing is the one status returned instead of thrown, which leaves each caller to decide
  // whether absence is an error.
  base::FileRead got = base::readRegularFile(file, maxBytes);
  switch (got.status) {
    case base::FileRead::Status::Missing:
      return std::nullopt;
    case base::FileRead::Status::TooLarge:
      throw SceneDataError(name, "", "the file is " + got.problem);
    case base::FileRead::Status::NotRegular:
    case base::FileRead::Status::Failed:
      throw SceneDataError(name, "", "cannot open the file: " + got.problem);
    case base::FileRead::Status::Read:
      break;
  }
  // A member of a local is not moved implicitly on return; without the move, the whole text would
  // be copied.
  return std::move(got.bytes);
}

}  // namespace

json JsonFile::parse(const std::string& text, const std::string& name, Shape shape) {
  json data = parseText(text, name);
  // Shape::Any lets an array or a bare number through; Shape::Object refuses [1] and quotes it.
  if (shape == Shape::Object && !data.is_object()) {
    throw SceneDataError(
        name, "", std::string("expected an object, found ") + kindOf(data) + " " + base::excerptOf(data));
  }
  return data;
}

std::optional<json> JsonFile::readIfPresent(const std::filesystem::path& file, const std::string& name,
                                            Shape shape, std::size_t maxBytes) {
  const std::optional<std::string> text = textIfPresent(file, name, maxBytes);
  // An empty file is not a missing one: its text is an empty string and still goes to the parser.
  if (!text) return std::nullopt;
  return parse(*text, name, shape);
}

std::string JsonFile::readText(const std::filesystem::path& file, const std::string& name,
                               std::size_t maxBytes) {
  std::optional<std::string> text = textIfPresent(file, name, maxBytes);
  if (!text) throw SceneDataError(name, "", "cannot open the file: no such file");
  return std::move(*text);
}

json JsonFile::read(const std::filesystem::path& file, const std::string& name, Shape shape,
                    std::size_t maxBytes) {
  auto data = readIfPresent(file, name, shape, maxBytes);
  if (!data) throw SceneDataError(name, "", "cannot open the file: no such file");
  return std::move(*data);
}

}  // namespace engine
