/*
 * Checks the local crash reporter from two sides: the dependency check, whose continuations run on
 * a worker thread and are done when endFrame returns, and the fatal reports, which need a process
 * that dies. The crashes therefore happen in forked children, while the parent reads the wait
 * status and the report files left in the folder. Fatal handling belongs to the whole process, so
 * tests also check that it is taken away again when the reporter is switched off or destroyed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sdk/local/crash/FatalCrashHandler.h"
#include "sdk/local/crash/LocalCrashReporter.h"
#include "tests/support/TempFolder.h"

namespace sdk::crash {
namespace {

// A folder of the test's own that does not exist yet (the reporter makes it), removed at the end.
struct FreshFolder {
  testsupport::TempFolder parent{"crashes"};
  const std::filesystem::path path = parent / "reports";
};

// Gives each file's whole text, in no fixed order. A folder that was never made counts as no
// reports, where directory_iterator would throw.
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
    // Built after the fork because a child starts with the forking thread alone; a worker begun in
    // the parent would not exist here.
    LocalCrashReporter reporter(folder);
    reporter.setReportUncaughtExceptionsAsFatal(true);
    // The wait status tells the endings apart: a signal means the process died of the crash, exit
    // code 90 that reporting could not be switched on, 91 that crash() returned. _exit runs no
    // destructors, so the child doesn't remove the folder the parent is about to read.
    if (!reporter.reportsUncaughtExceptionsAsFatal()) ::_exit(90);
    crash();
    ::_exit(91);  // the crash did not end the process
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// What a continuation saw. Plain fields, read by the test thread after endFrame(): under the thread
// sanitizer this also checks that endFrame() is the hand-off back.
struct Seen {
  // Without the count, a continuation that never ran would look like one that saw
  // UnavailableOther.
  int runs = 0;
  DependencyStatus status = DependencyStatus::UnavailableOther;
  std::thread::id thread;

  // The continuation holds a pointer to this Seen, so the object must stay alive and in place
  // until it has run.
  Task<DependencyStatus>::Continuation record() {
    return [this](const DependencyStatus& s) {
      ++runs;
      status = s;
      thread = std::this_thread::get_id();
    };
  }
};

TEST(LocalCrashReporterThreaded, DependencyCheckEndsWithTheConfiguredStatusOnAWorkerAtEndFrame) {
  for (DependencyStatus status :
       {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
        DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther}) {
    SCOPED_TRACE(toString(status));
    const FreshFolder fresh;
    LocalCrashReporter reporter(fresh.path, status);
    Task<DependencyStatus> task = reporter.checkAndFixDependencies();
    Seen seen;
    task.continueWith(seen.record());
    EXPECT_FALSE(task.isCompleted()) << "the task ended before the frame did";
    EXPECT_EQ(seen.runs, 0);

    reporter.endFrame();
    EXPECT_TRUE(task.isCompleted());
    EXPECT_EQ(task.wait(), status);
    EXPECT_EQ(seen.runs, 1) << "endFrame returned before the continuation had run";
    EXPECT_EQ(seen.status, status);
    EXPECT_NE(seen.thread, std::this_thread::get_id()) << "the continuation ran on the caller's thread";

    // Attached after the end, it still waits for a frame's end and runs on the worker, not inline.
    Seen late;
    task.continueWith(late.record());
    EXPECT_EQ(late.runs, 0);
    reporter.endFrame();
    EXPECT_EQ(late.runs, 1);
    EXPECT_EQ(late.thread, seen.thread);
    EXPECT_EQ(seen.runs, 1) << "a continuation ran twice";
  }
}

TEST(LocalCrashReporterThreaded, EndFrameRunsWhatTheContinuationsQueueAndTheReporterEndsWhatIsDue) {
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  // Declared outside the block because the reporter's destructor still runs a continuation that
  // writes to second.
  Seen first;
  Seen second;
  {
    LocalCrashReporter reporter(folder, DependencyStatus::UnavailableUpdating);
    // A continuation that asks again: the second check ends within the same frame's end.
    reporter.checkAndFixDependencies().continueWith([&](const DependencyStatus& s) {
      // This runs on the worker, inside endFrame. The status is changed before the second check is
      // asked for, so first keeps UnavailableUpdating and second gets Available.
      first.record()(s);
      reporter.setDependencyStatus(DependencyStatus::Available);
      reporter.checkAndFixDependencies().continueWith(second.record());
    });
    reporter.endFrame();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(first.status, DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(second.status, DependencyStatus::Available);

    // A frame with nothing due returns at once and runs nothing again.
    reporter.endFrame();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);

    // A check still due when the reporter goes ends, and its continuation runs, before it is gone.
    reporter.checkAndFixDependencies().continueWith(second.record());
  }
  // One run came from the first endFrame and one from the destructor, which also had it run off
  // this thread.
  EXPECT_EQ(second.runs, 2);
  EXPECT_EQ(second.status, DependencyStatus::Available);
  EXPECT_NE(second.thread, std::this_thread::get_id());
}

TEST(LocalCrashReporterThreaded, StartUpContinuationCreatesTheAppAndSwitchesReportingOn) {
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  {
    LocalCrashReporter reporter(folder);
    EXPECT_FALSE(reporter.hasDefaultApp());
    // When endFrame returns this has already run on the worker, so the checks below can read the
    // reporter without waiting.
    reporter.checkAndFixDependencies().continueWith([&](const DependencyStatus& status) {
      if (status == DependencyStatus::Available) {
        reporter.defaultApp();
        reporter.setReportUncaughtExceptionsAsFatal(true);
      }
    });
    reporter.endFrame();
    EXPECT_TRUE(reporter.hasDefaultApp());
    EXPECT_FALSE(reporter.defaultApp().name.empty());
    EXPECT_TRUE(reporter.reportsUncaughtExceptionsAsFatal());
    EXPECT_TRUE(FatalCrashHandler::installed());
  }
  EXPECT_FALSE(FatalCrashHandler::installed()) << "the reporter put the process's own handling back";
}

TEST(LocalCrashReporter, StatusNamesAreDistinctAndReadBack) {
  std::set<std::string_view> names;
  // The cast holds only while the enum's values run from 0 in the table's order. A name used twice
  // would leave the set smaller than the table.
  for (std::size_t i = 0; i < kDependencyStatusNames.entries().size(); ++i) {
    const auto status = static_cast<DependencyStatus>(i);
    names.insert(toString(status));
    EXPECT_EQ(dependencyStatusFromString(toString(status)), status);
  }
  EXPECT_EQ(names.size(), kDependencyStatusNames.entries().size());
  EXPECT_FALSE(dependencyStatusFromString("available"));
}

TEST(LocalCrashReporter, FolderThatCannotBeMadeLeavesReportingOff) {
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  std::filesystem::create_directories(folder.parent_path());
  // The temporary stream closes at the end of the statement and leaves a plain file on the path,
  // so no folder can be made there, and switching on has to leave both the flag and the handler
  // off.
  std::ofstream(folder) << "a file where the folder should be";
  LocalCrashReporter reporter(folder);
  reporter.setReportUncaughtExceptionsAsFatal(true);
  EXPECT_FALSE(reporter.reportsUncaughtExceptionsAsFatal());
  EXPECT_FALSE(FatalCrashHandler::installed());
  std::filesystem::remove(folder);
}

TEST(LocalCrashReporterFork, UncaughtExceptionWritesAReportAndEndsTheChild) {
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  const char* home = std::getenv("HOME");
  // The message must hold the home path the child sees. HOME is taken if it is longer than one
  // character, since "/" would match nearly any path; otherwise it is set to the fallback before
  // the fork, so the child inherits it.
  const std::string homeDir = home != nullptr && std::string(home).size() > 1 ? home : "/home/player";
  if (home == nullptr || std::string(home).size() <= 1) ::setenv("HOME", homeDir.c_str(), 1);
  const int status = crashInChild(folder, [&homeDir] {
    // An exception that leaves a thread's function calls std::terminate, which ends in an abort,
    // so join() never returns and SIGABRT is the expected ending.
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
  // The heading is 13 characters long, so this asks for at least 28 more after it; "end of report"
  // by itself would be 13.
  EXPECT_GT(report.size(), report.find("stack trace:\n") + 40) << "the stack trace is empty";
}

struct SignalCase {
  int signal;
  const char* name;
};

class LocalCrashReporterSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LocalCrashReporterSignal, FatalSignalWritesAReportAndEndsTheChildWithThatSignal) {
  const auto [signal, name] = GetParam();
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  // signal is a structured binding, which a lambda could not capture by plain name before C++20;
  // the init-capture makes an ordinary copy.
  const int status = crashInChild(folder, [signal = signal] { ::raise(signal); });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal);
  const auto reports = reportsIn(folder);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(std::string("what: fatal signal ") + name), std::string::npos) << reports[0];
}

// The name does double duty: it is the test's suffix and the text looked for in the report.
INSTANTIATE_TEST_SUITE_P(Signals, LocalCrashReporterSignal,
                         ::testing::Values(SignalCase{SIGSEGV, "SIGSEGV"}, SignalCase{SIGABRT, "SIGABRT"},
                                           SignalCase{SIGFPE, "SIGFPE"}, SignalCase{SIGILL, "SIGILL"},
                                           SignalCase{SIGBUS, "SIGBUS"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LocalCrashReporterFork, SwitchedOffAgainPutsBackThePreviousHandling) {
  const FreshFolder fresh;
  const std::filesystem::path& folder = fresh.path;
  const pid_t child = ::fork();
  if (child == 0) {
    // A sanitizer may own SIGFPE in the test binary; start from the default action so that what comes
    // back is known.
    ::signal(SIGFPE, SIG_DFL);
    LocalCrashReporter reporter(folder);
    reporter.setReportUncaughtExceptionsAsFatal(true);
    // Switched off before the signal is raised: the child must still die of SIGFPE, through the
    // default action put back, and leave no report.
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
