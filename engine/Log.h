#pragma once

#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/NameTable.h"

namespace engine {

enum class LogLevel { Debug, Info, Error };

// Every level but info marks its lines as "[debug] " or "[error] ".
inline constexpr base::NameTable<LogLevel, 3> kLogLevelNames{{{
    {LogLevel::Debug, "debug"},
    {LogLevel::Info, "info"},
    {LogLevel::Error, "error"},
}}};

struct LogLine {
  LogLevel level;
  std::string text;
};

// The engine log: every diagnostic of the game goes here. Lines are kept in memory as well,
// so play scripts and tests can ask what was written since they last looked.
// Thread-safe: SDK worker threads may write before their reports reach the main thread.
class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void debug(std::string_view text) { write(LogLevel::Debug, text); }
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Sinks. stderr is on by default; debug lines go to stderr only when verbose.
  void setStderr(bool on, bool verbose = false);
  bool openFile(const std::string& path);

  // Lines written so far; a reader keeps the index it has seen up to.
  std::vector<LogLine> linesSince(std::size_t index) const;
  std::size_t lineCount() const;
  bool contains(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  std::ofstream file_;
  bool stderr_ = true;
  bool verbose_ = false;
};

}  // namespace engine
