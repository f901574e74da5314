#include "script/ScriptRunner.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "engine/SceneDataError.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/ExitStatus.h"
#include "script/PlayScript.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"
#include "script/ScriptStop.h"

namespace script {

namespace {

// The message a child sends as its life ends: what it played and, before it kills itself for a
// restart, where the next life goes on.
struct LifeNote {
  std::uint64_t restart;  // 0 for a life that ends, else 1
  std::uint64_t nextLine;
  double playedSeconds;
  std::int64_t frames;
};

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the writer is gone; true when a whole note arrived.
bool readNote(int fd, LifeNote& note) {
  std::size_t got = 0;
  char* p = reinterpret_cast<char*>(&note);
  for (;;) {
    const ssize_t n = ::read(fd, p + got, got < sizeof note ? sizeof note - got : 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == sizeof note;
}

}  // namespace

ScriptRunner::ScriptRunner(host::GameHostSettings settings,
                           std::vector<std::unique_ptr<host::HostModule>> modules, ModuleCommands commands,
                           ScriptOptions options)
    : settings_(std::move(settings)),
      modules_(std::move(modules)),
      commands_(std::move(commands)),
      options_(options) {}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::report(int line, const std::string& source, const std::string& message) const {
  std::string text = name_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
  if (line > 0 && !source.empty()) text += source + ": ";
  text += message + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

bool ScriptRunner::check(const PlayScript& script) {
  engine::ClassRegistry registry;
  if (settings_.registerClasses) settings_.registerClasses(registry);
  CommandTable table(registry, settings_.scenes);
  addBuiltinCommands(table);
  commands_.addTo(table, modules_);
  std::vector<ScriptProblem> problems = script.problems();
  try {
    (void)table.compile(script);
  } catch (const ScriptError& e) {
    problems.insert(problems.end(), e.problems().begin(), e.problems().end());
  }
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ScriptProblem& a, const ScriptProblem& b) { return a.line < b.line; });
  for (const ScriptProblem& p : problems) report(p.line, "", p.reason);
  return problems.empty();
}

int ScriptRunner::run(const std::string& text, const std::string& name) {
  name_ = name;
  const PlayScript script = PlayScript::parse(text);
  if (!check(script)) return kExitBadScript;

  played_ = {};
  std::size_t from = 0;
  for (int life = 1;; ++life) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      std::fprintf(stderr, "%s: cannot make a pipe for the next life: %s\n", name_.c_str(),
                   std::strerror(errno));
      return kExitBadData;
    }
    // Nothing buffered may be written twice, once by each process.
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::fprintf(stderr, "%s: cannot start life %d: %s\n", name_.c_str(), life, std::strerror(errno));
      ::close(fds[0]);
      ::close(fds[1]);
      return kExitBadData;
    }
    if (pid == 0) {
      // A life ends with the runner that started it, even when the runner is killed; the parent
      // check closes the race with a runner that died before the request was made.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(128 + SIGKILL);
      ::close(fds[0]);
      const int status = runLife(script, from, fds[1]);
      std::fflush(nullptr);
      std::cout.flush();
      ::_exit(status);
    }
    ::close(fds[1]);
    LifeNote note{};
    const bool noted = readNote(fds[0], note);
    const bool restarting = noted && note.restart != 0;
    if (noted) {
      played_.seconds += note.playedSeconds;
      played_.frames += note.frames;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        std::fprintf(stderr, "%s: lost life %d: %s\n", name_.c_str(), life, std::strerror(errno));
        return kExitBadData;
      }
    }
    if (restarting && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      from = static_cast<std::size_t>(note.nextLine);
      continue;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::fprintf(stderr, "%s: life %d ended by signal %d (%s)\n", name_.c_str(), life, signal,
                 strsignal(signal));
    return 128 + signal;
  }
}

int ScriptRunner::runLife(const PlayScript& script, std::size_t from, int noteFd) {
  int line = 0;
  std::string source;
  // Kept past the try, so that a life that failed still tells what it played.
  std::optional<host::GameHost> life;
  const auto tell = [&life, noteFd](bool restart, std::uint64_t nextLine) {
    const engine::Clock* clock = life ? &life->engine().clock() : nullptr;
    const LifeNote note{restart ? 1u : 0u, nextLine, clock ? clock->realTime() : 0.0,
                        clock ? clock->frameCount() : 0};
    writeAll(noteFd, &note, sizeof note);
  };
  const auto ended = [&tell](int status) {
    tell(false, 0);
    return status;
  };
  try {
    host::GameHost& host = life.emplace(settings_, std::move(modules_));
    CommandTable table(host.registry(), settings_.scenes);
    addBuiltinCommands(table);
    commands_.addTo(table, host.modules());
    // Checked before the first life, so this cannot fail; compiled again because the steps hold on
    // to this life's registry and modules.
    const std::vector<CompiledLine> lines = table.compile(script);

    std::size_t current = 0;
    const auto restart = [&current, &tell] {
      tell(true, current + 1);
      // A kill, not an exit: nothing is flushed, no destructor runs, the save keeps what its frames made
      // durable.
      ::raise(SIGKILL);
    };
    ScriptContext ctx(host, restart, options_);

    host.loadFieldSettings();
    const auto replay = [&](CommandTime time) {
      // What the earlier lives set up of the device and the fields holds in this one too.
      for (std::size_t i = 0; i < from && i < lines.size(); ++i) {
        if (lines[i].spec->carriesAcrossRestart && lines[i].spec->time == time) {
          line = lines[i].number;
          source = lines[i].source;
          lines[i].step(ctx);
        }
      }
    };
    replay(CommandTime::BeforeStart);
    const auto startGame = [&] {
      line = 0;
      source.clear();
      host.checkScenes();
      host.configureModules();
      for (auto& work : ctx.takeBootWork()) work();
      ctx.setBooted();
      replay(CommandTime::Play);
      host.boot();
      ctx.runFrames(1);
    };
    for (current = from; current < lines.size(); ++current) {
      const CompiledLine& compiled = lines[current];
      // The first command that is not a setting starts the game; a failure of the start names no line.
      if (!ctx.booted() && compiled.spec->time == CommandTime::Play) startGame();
      line = compiled.number;
      source = compiled.source;
      compiled.step(ctx);
    }
    if (!ctx.booted()) startGame();
    return ended(kExitOk);
  } catch (const ScriptStop& e) {
    report(line, source, e.what());
    return ended(e.status());
  } catch (const engine::SceneDataError& e) {
    // The data's fault, not the line's: the message names the file and the place.
    report(0, "", std::string("error: ") + e.what());
    return ended(kExitBadData);
  } catch (const ScriptError& e) {
    for (const ScriptProblem& p : e.problems()) report(p.line, "", p.reason);
    return ended(kExitBadScript);
  } catch (const std::exception& e) {
    report(line, source, std::string("the game stopped: ") + e.what());
    return ended(kExitBadData);
  }
}

}  // namespace script
