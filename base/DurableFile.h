#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// A file whose bytes must survive a kill or a power cut once a call here has returned true: every
// write is retried until it is all there, and every sync is checked. Whole files are replaced
// atomically (a fresh file beside the target, synced, renamed over it), so a reader finds the old
// bytes or the new ones, never a mix; the rename itself survives a power cut only once the folder is
// synced (syncFolder), which is left to the caller so that several replacements can share one sync.
//
// Failures return false (or a closed file) with `problem` in words, or with errno set where noted.
class DurableFile {
 public:
  DurableFile() = default;
  ~DurableFile() { close(); }
  DurableFile(DurableFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DurableFile& operator=(DurableFile&& other) noexcept;
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;

  // Puts `bytes` in place of `target` as a whole new file; the folder is not synced.
  static bool replace(const std::filesystem::path& target, std::string_view bytes, std::string& problem);
  // The same for a file that is then written in place: it is given `size` bytes (zeros past `bytes`)
  // and stays open. Allocated ahead, later writes land on blocks the file already has, so syncing
  // them has no file size to commit; where the file system cannot allocate, a sparse file of that
  // size stands in. The folder is not synced.
  static DurableFile replaceAllocated(const std::filesystem::path& target, std::string_view bytes,
                                      std::uint64_t size, std::string& problem);
  // An existing regular file opened for writing in place; the open never blocks, and a symbolic link,
  // FIFO or device in its place is refused ("not a regular file" in `problem`).
  static DurableFile openExisting(const std::filesystem::path& file, std::string& problem);

  bool isOpen() const { return fd_ >= 0; }
  // Writes all of `bytes` at `offset`; false with errno set.
  bool writeAt(std::string_view bytes, std::uint64_t offset);
  // Makes what was written reach the disk (the data; the size is the allocation's); false with errno set.
  bool syncData();
  void close();

 private:
  explicit DurableFile(int fd) : fd_(fd) {}

  int fd_ = -1;
};

// Makes the names in `dir` (creations, renames) survive a power cut; false with errno set.
bool syncFolder(const std::filesystem::path& dir);

// The system's words for an errno value.
std::string errnoText(int err);

}  // namespace base
