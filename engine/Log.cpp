/*
 * Stores each line in memory, then copies it to stderr and to the file if those are on. One mutex
 * covers the lines, the sinks and their switches, and readers get copies, so what they hold stays
 * valid while other threads write.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
std::string prefix(LogLevel level) {
  if (level == LogLevel::Info) return {};
  return "[" + std::string(kLogLevelNames.word(level)) + "] ";
}
}  // namespace

Log::Log() = default;
Log::~Log() = default;

void Log::write(LogLevel level, std::string_view text) {
  // Held through both sinks, so lines from several threads stand in the same order everywhere.
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
  if (stderr_ && (level != LogLevel::Debug || verbose_)) {
    // A string_view need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "%s%.*s\n", prefix(level).c_str(), static_cast<int>(text.size()), text.data());
  }
  // Debug lines reach the file even when verbose is off.
  if (file_.is_open()) {
    file_ << prefix(level) << text << '\n';
    // Flushed per line: the log is what is left to read after a crash or a kill.
    file_.flush();
  }
}

void Log::setStderr(bool on, bool verbose) {
  std::lock_guard lock(mutex_);
  stderr_ = on;
  verbose_ = verbose;
}

bool Log::openFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  file_.open(path, std::ios::app);
  return file_.is_open();
}

std::vector<LogLine> Log::linesSince(std::size_t index) const {
  std::lock_guard lock(mutex_);
  // With 3 lines, index 1 gives the last two and index 3 or more gives none.
  if (index >= lines_.size()) return {};
  return {lines_.begin() + static_cast<std::ptrdiff_t>(index), lines_.end()};
}

std::size_t Log::lineCount() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

bool Log::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
