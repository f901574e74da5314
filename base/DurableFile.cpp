/*
 * Replaces whole files so that a reader finds either the old content or the new, and updates an
 * open file in place. New content goes to a temporary file beside the target, is flushed, and only
 * then renamed over it. In-place updates go through writeAt, and reach the disk for certain only
 * once syncData succeeds. Failures come back as a false or empty result, with the reason in
 * `problem` or errno.
 */
#include "base/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace base {

namespace fs = std::filesystem;

namespace {

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped: 10 bytes at
// offset 100 with 4 taken leaves 6 for offset 104. A zero return sets no errno, hence EIO for the
// callers' messages.
bool writeAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t done = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
    offset += done;
  }
  return true;
}

// A new file of our own under `temp`: whatever had that name goes first, so a FIFO or a link left
// there can neither block the open nor lead the write elsewhere.
int createFresh(const fs::path& temp) {
  ::unlink(temp.c_str());
  return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Same folder as the target, because rename cannot cross filesystems.
fs::path tempBeside(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";
  return temp;
}

}  // namespace

DurableFile& DurableFile::operator=(DurableFile&& other) noexcept {
  if (this != &other) {
    // Our own descriptor is closed before the other's is taken, and the other is left at -1, so
    // one object owns each descriptor.
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DurableFile::replace(const fs::path& target, std::string_view bytes, std::string& problem) {
  const fs::path temp = tempBeside(target);
  const int fd = createFresh(temp);
  if (fd < 0) {
    problem = "cannot create " + temp.string() + ": " + errnoText(errno);
    return false;
  }
  bool ok = writeAll(fd, bytes, 0) && ::fsync(fd) == 0;
  // Saved now, since the close below may overwrite errno.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    problem = "cannot write " + temp.string() + ": " + errnoText(err);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    problem = "cannot rename " + temp.string() + " to " + target.string() + ": " + errnoText(errno);
    return false;
  }
  return true;
}

DurableFile DurableFile::replaceAllocated(const fs::path& target, std::string_view bytes, std::uint64_t size,
                                          std::string& problem) {
  const fs::path temp = tempBeside(target);
  const int fd = createFresh(temp);
  if (fd < 0) {
    problem = "cannot create " + temp.string() + ": " + errnoText(errno);
    return {};
  }
  const auto length = static_cast<off_t>(size);
  // posix_fallocate reserves the blocks; where it fails, ftruncate sets only the length. Either
  // way the bytes past `bytes` read as zeros.
  bool ok = (::posix_fallocate(fd, 0, length) == 0 || ::ftruncate(fd, length) == 0) &&
            writeAll(fd, bytes, 0) && ::fsync(fd) == 0;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    problem = "cannot write a new " + target.string() + ": " + errnoText(err);
    return {};
  }
  // The descriptor follows the file through the rename, so it now writes to `target`.
  return DurableFile(fd);
}

DurableFile DurableFile::openExisting(const fs::path& file, std::string& problem) {
  // O_NONBLOCK keeps a FIFO without a reader from blocking the open.
  DurableFile opened(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!opened.isOpen() || ::fstat(opened.fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int err = opened.isOpen() ? EINVAL : errno;
    problem = err == EINVAL ? std::string("not a regular file") : errnoText(err);
    return {};
  }
  return opened;
}

bool DurableFile::writeAt(std::string_view bytes, std::uint64_t offset) {
  return writeAll(fd_, bytes, static_cast<off_t>(offset));
}

bool DurableFile::syncData() {
  return ::fdatasync(fd_) == 0;
}

void DurableFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// A rename changes the folder, which fsync on the file itself need not flush.
bool syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

std::string errnoText(int err) {
  return std::error_code(err, std::generic_category()).message();
}

}  // namespace base
