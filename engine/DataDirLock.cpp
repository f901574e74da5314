/*
 * Guards a data folder with flock on the folder's own descriptor. acquire stores the descriptor in
 * fd_ only once the lock is taken, and the destructor closes it.
 */
#include "engine/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& folder, std::string& problem) {
  // A repeated call returns at once without looking at `folder`, so one object holds one folder at
  // most.
  if (fd_ >= 0) return Result::Locked;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot open the data folder " + folder.string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A signal interrupted the call; try again.
    if (errno == EINTR) continue;
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      problem = "the data folder " + folder.string() +
                " is in use by another game; only one game at a time may run on a data folder";
      return Result::Busy;
    }
    problem = "cannot lock the data folder " + folder.string() + ": " + std::strerror(err);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace engine
