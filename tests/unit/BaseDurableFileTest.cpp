/*
 * Exercises DurableFile on real files: replacing a file whole, allocating a fixed size and writing
 * at offsets in it, and reopening one for writing in place. Results are read back through
 * TempFolder or the file system, not through the class under test. A refusal comes as false or as
 * a file that is not open, with the reason in the caller's string.
 */
#include "base/DurableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace base {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

class DurableFileTest : public ::testing::Test {
 protected:
  // Declared before dir_, which takes its path: members are initialised in the order they are
  // declared.
  TempFolder temp_{"durable"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DurableFileTest, AReplacementIsWholeAndLeavesNothingBeside) {
  const fs::path target = dir_ / "save";
  TempFolder::write(target, "the old bytes, longer than the new");
  // Whatever a stop left under the temporary name is not written through.
  ASSERT_EQ(::mkfifo((dir_ / "save.tmp").c_str(), 0600), 0);
  std::string problem;
  ASSERT_TRUE(DurableFile::replace(target, "new", problem)) << problem;
  EXPECT_EQ(TempFolder::read(target), "new");
  // symlink_status looks at the name itself, so even a dangling link left there would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "save.tmp")));
  EXPECT_TRUE(syncFolder(dir_));

  EXPECT_FALSE(DurableFile::replace(dir_ / "no" / "folder", "x", problem));
  EXPECT_NE(problem.find("cannot create"), std::string::npos) << problem;
}

TEST_F(DurableFileTest, AnAllocatedFileHasItsSizeAndTakesWritesInPlace) {
  const fs::path target = dir_ / "journal";
  std::string problem;
  DurableFile file = DurableFile::replaceAllocated(target, "head", 64, problem);
  ASSERT_TRUE(file.isOpen()) << problem;
  EXPECT_EQ(fs::file_size(target), 64u);
  // 60 + 4 ends exactly at the allocated 64: 4 bytes of head, 56 zeros, 4 of tail.
  ASSERT_TRUE(file.writeAt("tail", 60));
  ASSERT_TRUE(file.syncData());
  file.close();
  const std::string bytes = TempFolder::read(target);
  EXPECT_EQ(bytes, "head" + std::string(56, '\0') + "tail");

  DurableFile again = DurableFile::openExisting(target, problem);
  ASSERT_TRUE(again.isOpen()) << problem;
  // Opening does not truncate: two bytes written at 0 leave the "ad" of "head" standing.
  ASSERT_TRUE(again.writeAt("HE", 0));
  again.close();
  EXPECT_EQ(TempFolder::read(target).substr(0, 4), "HEad");
}

TEST_F(DurableFileTest, OnlyARegularFileIsOpenedForWritingInPlace) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  TempFolder::write(dir_ / "real", "x");
  fs::create_symlink(dir_ / "real", dir_ / "link");
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"missing", "No such file"},
      {"folder", "directory"},
      // Without a reader a FIFO cannot be opened for writing without waiting: refused, not waited on.
      {"fifo", ""},
      {"link", ""},
      {"/dev/null", "not a regular file"},
  };
  for (const auto& c : cases) {
    std::string problem;
    // "/dev/null" is absolute, so the join drops dir_ and the device itself is opened.
    EXPECT_FALSE(DurableFile::openExisting(dir_ / c.name, problem).isOpen()) << c.name;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
}

}  // namespace
}  // namespace base
