// bench-deps: client_widgets client_core
// The client program's start-up to the first paint of its main window (the
// start-up units, the stand-alone session with its engine, the output
// hooks; the log-on form is up by then), against a bare Qt program that
// shows a main window carrying the same menus, each started as its own process under the offscreen platform
// in the same run.  The bare program is this one with --bare-window.  Goal:
// the client starts at most three times as slowly.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "client/ClientMenus.h"
#include "core/settings/Prefs.h"

extern char** environ;

namespace {

std::string gSelf;
std::string gRoot;

// Prints one line on the first paint of a main window with the client's
// menus, then waits to be stopped.
class TBareWindow : public QMainWindow {
public:
  TBareWindow() {
    for (const std::string_view caption : rv::kClientMenuCaptions)
      menuBar()->addMenu(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    resize(800, 600);
  }

protected:
  bool event(QEvent* e) override {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      std::cout << "painted" << std::endl;
    }
    return handled;
  }

private:
  bool painted_ = false;
};

int RunBareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  TBareWindow window;
  window.show();
  return app.exec();
}

// Starts the program and waits for the first line of its output (its
// standard error too) that holds marker; answers the running program.
pid_t StartUntilLine(const std::vector<std::string>& args, const std::string& marker) {
  int out[2];
  if (::pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string line;
  bool found = false;
  for (char c; !found && ::read(out[0], &c, 1) == 1;) {
    if (c != '\n') {
      line += c;
      continue;
    }
    found = line.find(marker) != std::string::npos;
    line.clear();
  }
  ::close(out[0]);
  if (!found) {
    std::cerr << args[0] << " ended without printing \"" << marker << "\"" << std::endl;
    std::abort();
  }
  return pid;
}

// The program's end is not part of its start.
void Stop(benchmark::State& state, pid_t pid) {
  state.PauseTiming();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  state.ResumeTiming();
}

// The client's trace tells when its main window paints first; the log-on
// form is up by then and waits for its user.
constexpr char kClientPaints[] = "The main window paints";

std::vector<std::string> ClientArguments() {
  return {RV_CLIENT_PROGRAM, "-RVLaunchPermit", "--stand-alone", "--root", gRoot, "--trace"};
}

// A remembered user name, so that the log-on form shows no notice of its
// own.
void RememberUser() {
  if (!rv::InitRVPrefsAt({}, gRoot + "/").empty()) throw std::runtime_error("no preferences at " + gRoot);
  rv::RVPrefs()->ClientPrefs.UserName = "bench";
  rv::RVPrefs()->ClientPrefs.Save();
  rv::FreeRVPrefs();
}

void BM_ClientStart(benchmark::State& state) {
  for (auto _ : state) Stop(state, StartUntilLine(ClientArguments(), kClientPaints));
}

void BM_BareWindowStart(benchmark::State& state) {
  for (auto _ : state) Stop(state, StartUntilLine({gSelf, "--bare-window"}, "painted"));
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(5);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ClientStart)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_BareWindowStart)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc > 1 && std::string(argv[1]) == "--bare-window") return RunBareWindow(argc, argv);
  std::error_code ec;
  gSelf = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  // The client's registry, XDG folders and demo install in a folder of
  // this run; the first start makes the install, outside the timing.
  char folder[] = "/tmp/rv_clientstartbench_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string work = folder;
  setenv("RAVLEN_REGISTRY", (work + "/registry.ini").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
  gRoot = work + "/root";
  const pid_t first = StartUntilLine({RV_CLIENT_PROGRAM, "-RVLaunchPermit", "--stand-alone", "--root", gRoot}, "new install");
  ::kill(first, SIGTERM);
  ::waitpid(first, nullptr, 0);
  RememberUser();
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "client-start-vs-bare-window", "BM_ClientStart", "BM_BareWindowStart", TGoalBound::kAtMost,
                3);
  benchmark::Shutdown();
  std::filesystem::remove_all(work, ec);
  return 0;
}
