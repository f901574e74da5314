#pragma once

#include <filesystem>
#include <string>

namespace engine {

// One game per data folder: an exclusive lock on the folder itself, held while this object lives and
// dropped by the kernel when the process ends, however it ends. Two games on one folder would each
// replay and rewrite the save without seeing the other's frames.
//
// The lock is on the folder rather than on a file in it, so taking it leaves the folder as it was.
// It belongs to the open folder, so a child forked while it is held holds it too (the play-script
// runner's lives), and it is free again once the last process holding it is gone.
class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  enum class Result { Locked, Busy, Failed };
  // Takes the lock on the existing folder `folder` without waiting. On Busy or Failed, `problem` says
  // why in a line that names the folder.
  Result acquire(const std::filesystem::path& folder, std::string& problem);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace engine
