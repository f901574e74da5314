#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sdk/crash/FatalCrashHandler.h"
#include "sdk/crash/LocalCrashReporter.h"

namespace sdk::crash {
namespace {

std::filesystem::path freshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  auto folder = std::filesystem::path(::testing::TempDir()) / "crashes" / name;
  std::filesystem::remove_all(folder);
  return folder;
}

std::vector<std::string> reportsIn(const std::filesystem::path& folder) {
  std::vector<std::string> reports;
  if (!std::filesystem::exists(folder)) return reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    reports.push_back(text.str());
  }
  return reports;
}

// Runs `crash` in a forked child that has switched fatal reporting on; returns the child's wait status.
template <class Crash>
int crashInChild(const std::filesystem::path& folder, Crash crash) {
  const pid_t child = ::fork();
  if (child == 0) {
    LocalCrashReporter reporter(folder);
    reporter.setReportUncaughtExceptionsAsFatal(true);
    if (!reporter.reportsUncaughtExceptionsAsFatal()) ::_exit(90);
    crash();
    ::_exit(91);  // the crash did not end the process
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(LocalCrashReporterThreaded, DependencyCheckEndsWithTheConfiguredStatusOnAWorker) {
  for (DependencyStatus status :
       {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
        DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther}) {
    LocalCrashReporter reporter(freshFolder(), status);
    Task<DependencyStatus> task = reporter.checkAndFixDependencies();
    std::promise<std::pair<DependencyStatus, std::thread::id>> ran;
    task.continueWith([&ran](const DependencyStatus& s) { ran.set_value({s, std::this_thread::get_id()}); });
    const auto [seen, thread] = ran.get_future().get();
    EXPECT_EQ(seen, status) << toString(status);
    EXPECT_NE(thread, std::this_thread::get_id()) << "the continuation ran on the caller's thread";
    EXPECT_TRUE(task.isCompleted());

    // Attached after the end, it still runs on the worker, not inline.
    std::promise<std::thread::id> late;
    task.continueWith([&late](const DependencyStatus&) { late.set_value(std::this_thread::get_id()); });
    EXPECT_NE(late.get_future().get(), std::this_thread::get_id());
  }
}

TEST(LocalCrashReporterThreaded, StartUpContinuationCreatesTheAppAndSwitchesReportingOn) {
  const auto folder = freshFolder();
  {
    LocalCrashReporter reporter(folder);
    EXPECT_FALSE(reporter.hasDefaultApp());
    std::promise<void> done;
    reporter.checkAndFixDependencies().continueWith([&](const DependencyStatus& status) {
      if (status == DependencyStatus::Available) {
        reporter.defaultApp();
        reporter.setReportUncaughtExceptionsAsFatal(true);
      }
      done.set_value();
    });
    done.get_future().wait();
    EXPECT_TRUE(reporter.hasDefaultApp());
    EXPECT_FALSE(reporter.defaultApp().name.empty());
    EXPECT_TRUE(reporter.reportsUncaughtExceptionsAsFatal());
    EXPECT_TRUE(FatalCrashHandler::installed());
  }
  EXPECT_FALSE(FatalCrashHandler::installed()) << "the reporter put the process's own handling back";
}

TEST(LocalCrashReporter, StatusNamesAreDistinctAndReadBack) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kDependencyStatusNames.entries().size(); ++i) {
    const auto status = static_cast<DependencyStatus>(i);
    names.insert(toString(status));
    EXPECT_EQ(dependencyStatusFromString(toString(status)), status);
  }
  EXPECT_EQ(names.size(), kDependencyStatusNames.entries().size());
  EXPECT_FALSE(dependencyStatusFromString("available"));
}

TEST(LocalCrashReporter, FolderThatCannotBeMadeLeavesReportingOff) {
  const auto folder = freshFolder();
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "a file where the folder should be";
  LocalCrashReporter reporter(folder);
  reporter.setReportUncaughtExceptionsAsFatal(true);
  EXPECT_FALSE(reporter.reportsUncaughtExceptionsAsFatal());
  EXPECT_FALSE(FatalCrashHandler::installed());
  std::filesystem::remove(folder);
}

TEST(LocalCrashReporterFork, UncaughtExceptionWritesAReportAndEndsTheChild) {
  const auto folder = freshFolder();
  const char* home = std::getenv("HOME");
  const std::string homeDir = home != nullptr && std::string(home).size() > 1 ? home : "/home/player";
  if (home == nullptr || std::string(home).size() <= 1) ::setenv("HOME", homeDir.c_str(), 1);
  const int status = crashInChild(folder, [&homeDir] {
    std::thread([&homeDir] {
      throw std::runtime_error("save file " + homeDir + "/busgame/save.json is broken");
    }).join();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGABRT);

  const auto reports = reportsIn(folder);
  ASSERT_EQ(reports.size(), 1u) << "one report, not a second one from the abort";
  const std::string& report = reports[0];
  EXPECT_NE(report.find("time: 20"), std::string::npos) << report;
  EXPECT_NE(report.find("uncaught exception std::runtime_error"), std::string::npos) << report;
  EXPECT_NE(report.find("save file ~/busgame/save.json is broken"), std::string::npos) << report;
  EXPECT_EQ(report.find(homeDir + "/busgame"), std::string::npos) << "the home folder leaked";
  EXPECT_EQ(report.find("PATH="), std::string::npos) << "the environment leaked";
  EXPECT_NE(report.find("stack trace:\n"), std::string::npos);
  EXPECT_NE(report.find("end of report"), std::string::npos);
  EXPECT_GT(report.size(), report.find("stack trace:\n") + 40) << "the stack trace is empty";
}

struct SignalCase {
  int signal;
  const char* name;
};

class LocalCrashReporterSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LocalCrashReporterSignal, FatalSignalWritesAReportAndEndsTheChildWithThatSignal) {
  const auto [signal, name] = GetParam();
  const auto folder = freshFolder();
  const int status = crashInChild(folder, [signal = signal] { ::raise(signal); });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal);
  const auto reports = reportsIn(folder);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(std::string("what: fatal signal ") + name), std::string::npos) << reports[0];
}

INSTANTIATE_TEST_SUITE_P(Signals, LocalCrashReporterSignal,
                         ::testing::Values(SignalCase{SIGSEGV, "SIGSEGV"}, SignalCase{SIGABRT, "SIGABRT"},
                                           SignalCase{SIGFPE, "SIGFPE"}, SignalCase{SIGILL, "SIGILL"},
                                           SignalCase{SIGBUS, "SIGBUS"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LocalCrashReporterFork, SwitchedOffAgainPutsBackThePreviousHandling) {
  const auto folder = freshFolder();
  const pid_t child = ::fork();
  if (child == 0) {
    // A sanitizer may own SIGFPE in the test binary; start from the default action so that what comes
    // back is known.
    ::signal(SIGFPE, SIG_DFL);
    LocalCrashReporter reporter(folder);
    reporter.setReportUncaughtExceptionsAsFatal(true);
    reporter.setReportUncaughtExceptionsAsFatal(false);
    ::raise(SIGFPE);
    ::_exit(91);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGFPE);
  EXPECT_TRUE(reportsIn(folder).empty());
}

}  // namespace
}  // namespace sdk::crash
