#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace base {

// What became of reading a file the game keeps or ships.
struct FileRead {
  enum class Status {
    Read,        // `bytes` holds the whole file
    Missing,     // nothing by that name
    NotRegular,  // a folder, FIFO, device or socket (a symbolic link is judged by what it leads to)
    TooLarge,    // more than the caller's limit of bytes actually there
    Failed,      // the system refused to open or read it
  };
  Status status = Status::Missing;
  std::string bytes;
  std::string problem;  // for anything but Read and Missing: why, in words, without the file's name

  bool ok() const { return status == Status::Read; }
};

// Reads a whole regular file, at most `maxBytes` of it. The open never blocks (a FIFO in the file's
// place is refused, not waited on), and the limit counts the bytes read, not the size the file
// reports, so a special file dressed up as a small one cannot fill memory.
FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace base
