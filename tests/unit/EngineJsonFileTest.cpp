// The one reader of the game's JSON files: what it refuses, and that every refusal names the file,
// the place and the reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/BoundedJson.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::JsonFile;

// Writes small files, most of them broken, into a temporary folder, reads them through
// engine::JsonFile and checks the SceneDataError that comes back. The fixture's write() makes the
// regular files, while a folder and a FIFO are made by hand. The tests compare the file name
// exactly but look for just a part of the reason, so the wording around that part may change. The
// accepting calls beside them pin where the refusals stop.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

class JsonFileTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed before the path is returned and the
  // reader finds the whole text. Binary mode keeps the bytes as given, which the byte places
  // checked below count on.
  fs::path write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  // Must stay above dir_, which is initialised from it.
  testsupport::TempFolder temp_{"jsonfile"};
  const fs::path dir_ = temp_.path();
};

TEST_F(JsonFileTest, RefusesWithFilePlaceAndReason) {
  ::mkfifo((dir_ / "fifo.json").c_str(), 0600);
  fs::create_directory(dir_ / "folder.json");
  write("syntax.json", "{\"a\": 1,\n \"b\": }");
  write("deep.json", " " + nested(base::kMaxJsonDepth + 1));
  write("huge-number.json", "{\"latency\": 1e309}");
  write("huge-negative.json", "[1, -1e400]");
  write("list.json", "[1, 2]");
  write("empty.json", "");

  struct Case {
    const char* file;
    JsonFile::Shape shape;
    const char* where;   // the place the error names
    const char* reason;  // a part of the reason
  };
  // Places count bytes from 1. In syntax.json the newline is byte 9 and the brace standing where a
  // value should be is byte 16; in deep.json the space is byte 1, so the 65th bracket is byte 66.
  // An out-of-range number is placed at its last character: 1e309 fills bytes 13 to 17.
  const std::vector<Case> cases = {
      {"missing.json", JsonFile::Shape::Any, "", "no such file"},
      {"folder.json", JsonFile::Shape::Any, "", "a folder"},
      // A FIFO is refused at once, never waited on for a writer.
      {"fifo.json", JsonFile::Shape::Any, "", "a FIFO"},
      {"syntax.json", JsonFile::Shape::Any, "byte 16", "not valid JSON"},
      {"deep.json", JsonFile::Shape::Any, "byte 66", "nested deeper than 64 levels"},
      {"huge-number.json", JsonFile::Shape::Any, "byte 17", "number 1e309 is past the range of a double"},
      {"huge-negative.json", JsonFile::Shape::Any, "byte 10", "-1e400"},
      {"empty.json", JsonFile::Shape::Any, "byte 1", "not valid JSON"},
      {"list.json", JsonFile::Shape::Object, "", "expected an object, found array [1,2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      JsonFile::read(dir_ / c.file, c.file, c.shape);
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneDataError& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.where(), c.where) << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(JsonFileTest, AFileOverTheLimitIsRefusedAndOneAtItIsRead) {
  // One bracket, 98 spaces and one bracket make 100 bytes, so a limit of 100 still reads the file
  // and 99 refuses it.
  const fs::path file = write("big.json", "[" + std::string(98, ' ') + "]");
  EXPECT_EQ(JsonFile::read(file, "big.json", JsonFile::Shape::Any, 100), nlohmann::json::array());
  try {
    JsonFile::read(file, "big.json", JsonFile::Shape::Any, 99);
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_EQ(e.file(), "big.json");
    EXPECT_NE(e.reason().find("larger than the 99 bytes"), std::string::npos) << e.what();
  }
}

TEST_F(JsonFileTest, OnlyAMissingFileIsAbsentWhenItMayBe) {
  EXPECT_EQ(JsonFile::readIfPresent(dir_ / "missing.json", "missing.json"), std::nullopt);
  fs::create_directory(dir_ / "folder.json");
  // Something is there, even if it cannot be read as a file, so this throws instead of passing as
  // absent.
  EXPECT_THROW(JsonFile::readIfPresent(dir_ / "folder.json", "folder.json"), engine::SceneDataError);
  const fs::path ok = write("ok.json", "{\"a\": [1, 2.5, \"x\"]}");
  EXPECT_EQ(JsonFile::readIfPresent(ok, "ok.json", JsonFile::Shape::Object),
            nlohmann::json::parse("{\"a\": [1, 2.5, \"x\"]}"));
}

TEST_F(JsonFileTest, ANotObjectIsQuotedInShort) {
  // These 5002 bytes are valid JSON, so the refusal is about the shape; the quoted value has to be
  // cut for the reason to stay under 120 characters.
  const fs::path file = write("long.json", "\"" + std::string(5000, 'x') + "\"");
  try {
    JsonFile::read(file, "long.json", JsonFile::Shape::Object);
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneDataError& e) {
    EXPECT_LT(e.reason().size(), 120u) << e.what();
    EXPECT_NE(e.reason().find("..."), std::string::npos) << e.what();
  }
}

}  // namespace
