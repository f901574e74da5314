/*
 * Checks the depth limit and the single error type of the JSON parser, the shortening of values
 * for messages, and the reading of files that must be regular and within a byte limit. JSON
 * refusals arrive as a thrown JsonTextError, file refusals as a status and a problem text in the
 * returned FileRead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/BoundedJson.h"
#include "base/RegularFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using base::FileRead;

// nested(3) is "[[[]]]": valid JSON, so depth is the one reason to refuse it.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(BoundedJson, NestingUpToTheLimitParsesAndOnePastIsRefusedWithItsByte) {
  EXPECT_NO_THROW(base::parseBoundedJson(nested(base::kMaxJsonDepth)));
  try {
    base::parseBoundedJson(" " + nested(base::kMaxJsonDepth + 1));
    FAIL() << "no error";
  } catch (const base::JsonTextError& e) {
    // Bytes count from 1: the space is byte 1, the 64 allowed brackets are 2 to 65, and the one
    // too many is 66.
    EXPECT_EQ(e.byte(), static_cast<std::size_t>(base::kMaxJsonDepth) + 2);
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
  }
  // A million levels must be refused, not overflow the stack.
  EXPECT_THROW(base::parseBoundedJson(nested(1'000'000)), base::JsonTextError);
  // Brackets inside strings do not count.
  EXPECT_NO_THROW(base::parseBoundedJson("[\"" + std::string(200, '[') + "\"]"));
}

TEST(BoundedJson, SyntaxErrorsAndOutOfRangeNumbersAreOneErrorType) {
  // The two numbers are well formed but beyond a double; nlohmann reports that with another
  // exception type than a syntax error.
  for (const char* text : {"{", "[1,]", "1e309", "-1e400", ""}) {
    EXPECT_THROW(base::parseBoundedJson(text), base::JsonTextError) << text;
  }
}

TEST(BoundedJson, ExcerptsAreShortAndNeverThrow) {
  EXPECT_EQ(base::excerptOf(nlohmann::json{{"a", 1}}), "{\"a\":1}");
  const std::string longText(500, 'x');
  EXPECT_EQ(base::excerptOf(nlohmann::json(longText)).size(), 63u);
  // Invalid UTF-8 inside a value would make dump() throw; the excerpt shows a replacement.
  EXPECT_NO_THROW(base::excerptOf(nlohmann::json(std::string("\xff\xfe"))));
  // A cut never splits a character.
  EXPECT_EQ(base::excerptOfText("\xc3\xa9\xc3\xa9", 3), "\xc3\xa9...");
}

class RegularFileTest : public ::testing::Test {
 protected:
  testsupport::TempFolder temp_{"regular"};
  const fs::path dir_ = temp_.path();
};

TEST_F(RegularFileTest, ReadsRegularFilesWithinTheLimit) {
  std::ofstream(dir_ / "f") << "12345";
  FileRead r = base::readRegularFile(dir_ / "f", 5);
  ASSERT_TRUE(r.ok()) << r.problem;
  EXPECT_EQ(r.bytes, "12345");
  // The limit is inclusive: five bytes pass at 5 and are refused at 4, not cut short.
  EXPECT_EQ(base::readRegularFile(dir_ / "f", 4).status, FileRead::Status::TooLarge);
  EXPECT_EQ(base::readRegularFile(dir_ / "none", 4).status, FileRead::Status::Missing);
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
  fs::create_directory(dir_ / "folder");
  // A plain open for reading would wait here for a writer, and /dev/zero below has no end to read
  // to.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  for (const char* name : {"folder", "fifo", "zero"}) {
    const FileRead r = base::readRegularFile(dir_ / name, 1 << 20);
    EXPECT_EQ(r.status, FileRead::Status::NotRegular) << name;
    EXPECT_FALSE(r.problem.empty()) << name;
  }
}

}  // namespace
