#include "sdk/local/crash/FatalCrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <typeinfo>

#include <fmt/format.h>

namespace sdk::crash {

namespace {

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kMaxFrames = 64;
constexpr std::size_t kPathCapacity = 4096;

// Everything the handlers read is prepared by install(); nothing here is allocated at crash time.
char g_reportPath[kPathCapacity];
// The home folder, kept only to blank it out of exception messages.
std::string g_home;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_reportStarted{false};
std::array<struct sigaction, kFatalSignals.size()> g_previousActions;
std::terminate_handler g_previousTerminate = nullptr;

void writeText(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = ::write(fd, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Formats without the C library's formatting, which is not safe inside a signal handler.
void writeNumber(int fd, unsigned long long value, int minDigits = 1, int base = 10) {
  char buffer[32];
  int length = 0;
  do {
    const int digit = static_cast<int>(value % static_cast<unsigned>(base));
    buffer[length++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= static_cast<unsigned>(base);
  } while (value != 0 && length < 31);
  while (length < minDigits && length < 31) buffer[length++] = '0';
  char text[33];
  for (int i = 0; i < length; ++i) text[i] = buffer[length - 1 - i];
  text[length] = '\0';
  writeText(fd, text);
}

// UTC civil time from the epoch by integer arithmetic (the days-from-civil algorithm run backwards),
// since gmtime_r is not on the async-signal-safe list.
void writeTime(int fd) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long seconds = now.tv_sec;
  const long long days = seconds / 86400;
  const long long secondOfDay = seconds % 86400;
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  writeNumber(fd, static_cast<unsigned long long>(year), 4);
  writeText(fd, "-");
  writeNumber(fd, static_cast<unsigned long long>(month), 2);
  writeText(fd, "-");
  writeNumber(fd, static_cast<unsigned long long>(day), 2);
  writeText(fd, "T");
  writeNumber(fd, static_cast<unsigned long long>(secondOfDay / 3600), 2);
  writeText(fd, ":");
  writeNumber(fd, static_cast<unsigned long long>(secondOfDay / 60 % 60), 2);
  writeText(fd, ":");
  writeNumber(fd, static_cast<unsigned long long>(secondOfDay % 60), 2);
  writeText(fd, "Z");
}

// Async-signal-safe: open/write/close, the preformatted path, and backtrace, whose one-time set-up
// install() has already triggered.
void writeReport(const char* what, const void* faultAddress) {
  // A report is a new regular file of our own: whatever holds its name goes first, so a FIFO there
  // cannot block the dying process and a link cannot lead the report elsewhere.
  ::unlink(g_reportPath);
  const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  writeText(fd, "crash report\ntime: ");
  writeTime(fd);
  writeText(fd, "\nwhat: ");
  writeText(fd, what);
  if (faultAddress != nullptr) {
    writeText(fd, "\nfault address: 0x");
    writeNumber(fd, reinterpret_cast<std::uintptr_t>(faultAddress), 1, 16);
  }
  writeText(fd, "\nstack trace:\n");
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  writeText(fd, "end of report\n");
  ::fsync(fd);
  ::close(fd);
}

const char* signalDescription(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "fatal signal SIGSEGV (invalid memory access)";
    case SIGABRT:
      return "fatal signal SIGABRT (abort)";
    case SIGFPE:
      return "fatal signal SIGFPE (arithmetic error)";
    case SIGILL:
      return "fatal signal SIGILL (illegal instruction)";
    case SIGBUS:
      return "fatal signal SIGBUS (bus error)";
    default:
      return "fatal signal";
  }
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (!g_reportStarted.exchange(true)) {
    // The fault address says where, not who; it is no personal data.
    // Only a fault the kernel raised has one; a signal sent by a process carries its sender instead.
    const bool hasAddress = (signal == SIGSEGV || signal == SIGBUS) && info != nullptr && info->si_code > 0;
    writeReport(signalDescription(signal), hasAddress ? info->si_addr : nullptr);
  }
  // SA_RESETHAND has put the default action back; the signal, raised again, ends the process the way
  // it would have ended without us (a returning handler of a real fault re-faults the same way).
  ::raise(signal);
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string withoutHome(std::string text) {
  if (g_home.size() <= 1) return text;
  for (std::size_t at = text.find(g_home); at != std::string::npos; at = text.find(g_home, at + 1)) {
    text.replace(at, g_home.size(), "~");
  }
  return text;
}

[[noreturn]] void onTerminate() {
  std::string what = "std::terminate without an active exception";
  if (std::exception_ptr active = std::current_exception()) {
    try {
      std::rethrow_exception(active);
    } catch (const std::exception& e) {
      what = fmt::format("uncaught exception {}: {}", demangle(typeid(e).name()), withoutHome(e.what()));
    } catch (...) {
      const std::type_info* type = abi::__cxa_current_exception_type();
      what = fmt::format("uncaught exception of type {}", type ? demangle(type->name()) : "unknown");
    }
  }
  if (!g_reportStarted.exchange(true)) writeReport(what.c_str(), nullptr);
  // The report is written; abort() must not write a second one from the SIGABRT handler.
  ::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

bool FatalCrashHandler::install(const std::filesystem::path& crashFolder) {
  if (g_installed) uninstall();
  std::error_code error;
  std::filesystem::create_directories(crashFolder, error);
  if (error) return false;

  char stamp[32];
  const std::time_t now = std::time(nullptr);
  struct tm utc {};
  ::gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string path = (crashFolder / fmt::format("crash-{}-{}.txt", stamp, ::getpid())).string();
  if (path.size() + 1 > kPathCapacity) return false;
  std::memcpy(g_reportPath, path.c_str(), path.size() + 1);

  const char* home = std::getenv("HOME");
  g_home = home ? home : "";
  g_reportStarted = false;

  // backtrace loads its unwinder on first use, which allocates; do that now, not in a handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);

  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
  }
  g_previousTerminate = std::set_terminate(onTerminate);
  g_installed = true;
  return true;
}

void FatalCrashHandler::uninstall() {
  if (!g_installed.exchange(false)) return;
  std::set_terminate(g_previousTerminate);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &g_previousActions[i], nullptr);
  }
}

bool FatalCrashHandler::installed() {
  return g_installed;
}

}  // namespace sdk::crash
