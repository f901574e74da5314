/*
 * Makes uniquely named scratch folders and clears away those of dead processes. The constructor
 * and the leftover sweep share one name prefix, and the process id written after it is what the
 * sweep reads back.
 */
#include "tests/support/TempFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::string prefixOf(std::string_view name) {
  return "busgame-" + std::string(name) + "-";
}

}  // namespace

TempFolder::TempFolder(std::string_view name, const fs::path& base) {
  std::string pattern = (base / (prefixOf(name) + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in the string itself, so pattern must be writable and holds the real
  // name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

TempFolder TempFolder::inMemory(std::string_view name) {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
  removeLeftovers(name, base);
  return TempFolder(name, base);
}

TempFolder::~TempFolder() {
  // A moved-from folder has an empty path and must leave the files to its new owner.
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

void TempFolder::removeLeftovers(std::string_view name, const fs::path& base) {
  const std::string prefix = prefixOf(name);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with(prefix)) continue;
    // strtol stops at the dash after the digits: "4321-AbCdEf" gives 4321. A longer name that goes
    // on with letters here gives 0 and is passed over.
    const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 sends nothing and just tests for the process. EPERM would mean it lives under
    // another user, so ESRCH alone counts as gone.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code removed;
      fs::remove_all(entry.path(), removed);
    }
  }
}

void TempFolder::write(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
