/*
 * Reads a file through one descriptor: opened, checked for its kind, then read in a growing buffer
 * until the end or one byte past the limit. Each early return goes through one helper that builds
 * the failed result, and the descriptor closes itself on every path.
 */
#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileRead failure(FileRead::Status status, std::string problem) {
  FileRead out;
  out.status = status;
  out.problem = std::move(problem);
  return out;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return failure(FileRead::Status::Missing, {});
    if (errno == EISDIR) return failure(FileRead::Status::NotRegular, "a folder, not a file");
    return failure(FileRead::Status::Failed, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // is replaced meanwhile.
  if (::fstat(fd.get(), &info) != 0) {
    return failure(FileRead::Status::Failed, std::string("cannot inspect: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "a device";
    return failure(FileRead::Status::NotRegular, std::string(kind) + ", not a regular file");
  }
  FileRead out;
  // One byte past the limit tells "exactly at the limit" from "over it".
  const std::size_t cap = maxBytes + 1;
  // The spare byte lets a file of 100 reported bytes meet its end inside a 101-byte buffer,
  // without growing it.
  out.bytes.resize(std::min<std::size_t>(cap, static_cast<std::size_t>(info.st_size) + 1));
  std::size_t used = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // pass for the end of the file. 101 bytes grow to 4298, or to the cap if that is less.
    if (used == out.bytes.size()) {
      if (out.bytes.size() >= cap) break;
      out.bytes.resize(std::min(cap, out.bytes.size() * 2 + 4096));
    }
    const ssize_t n = ::read(fd.get(), out.bytes.data() + used, out.bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(FileRead::Status::Failed, std::string("cannot read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > maxBytes) {
    return failure(FileRead::Status::TooLarge,
                   "larger than the " + std::to_string(maxBytes) + " bytes a file of this kind may have");
  }
  out.bytes.resize(used);
  out.status = FileRead::Status::Read;
  return out;
}

}  // namespace base
