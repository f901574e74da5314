#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A new empty folder of this process's own, removed with everything in it when this goes. Made by
// mkdtemp under "<base>/busgame-<name>-<pid>-XXXXXX", so no other process or earlier run can have
// had it, and a folder left by a run that crashed names the process it belonged to.
// Throws std::runtime_error when it cannot be made.
class TempFolder {
 public:
  explicit TempFolder(std::string_view name,
                      const std::filesystem::path& base = std::filesystem::temp_directory_path());
  // Under /dev/shm where there is one: for work that syncs at every step (the save), which a disk
  // would make the cost of every run. What crashed runs of `name` left there goes first: a fuzz
  // target that finds a fault ends without its destructors.
  static TempFolder inMemory(std::string_view name);
  ~TempFolder();
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rest) const { return path_ / rest; }

  // Removes the folders of `name` under `base` whose process is gone: a crash skips the destructor.
  static void removeLeftovers(std::string_view name, const std::filesystem::path& base);

  // Whole files, as bytes.
  static void write(const std::filesystem::path& file, std::string_view bytes);
  static std::string read(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
