// bench-deps: launch_core bench_fixtures
// The bootstrap's search for the install's own server in the machine's
// process list, by each process's executable, against a plain scan of every
// process's short name (/proc/<pid>/comm) for the same program, the least a
// search by name would read.  A copy of sleep named RVEnterpriseServer runs
// in a folder of its own, so both searches find one process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "launchers/launch_core/ProcessHelpers.h"

namespace {
namespace fs = std::filesystem;
using namespace rv;

struct TServer {
  std::string Work, Program;
  pid_t Pid = 0;
};

const TServer& Server() {
  static const TServer server = [] {
    TServer s;
    s.Work = bench::MakeBenchFolder("rv-bootstrap-bench-", bench::TBenchDisk::kMemory);
    s.Program = s.Work + "/RVEnterpriseServer";
    fs::copy_file("/bin/sleep", s.Program);
    s.Pid = ::fork();
    if (s.Pid == 0) {
      ::execl(s.Program.c_str(), s.Program.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500 && GetProcessIdByExeName(s.Program) != s.Pid; ++i) ::usleep(10000);
    if (GetProcessIdByExeName(s.Program) != s.Pid) bench::BenchFail("the stand-in server did not start");
    return s;
  }();
  return server;
}

void BM_FindByExecutable(benchmark::State& state) {
  const TServer& s = Server();
  for (auto _ : state) {
    const pid_t pid = GetProcessIdByExeName(s.Program);
    if (pid != s.Pid) state.SkipWithError("the server was not found");
    benchmark::DoNotOptimize(pid);
  }
}

void BM_ScanShortNames(benchmark::State& state) {
  const TServer& s = Server();
  const std::string wanted = "RVEnterpriseSer\n";  // the kernel's 15 characters
  for (auto _ : state) {
    pid_t found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const int fd = ::open((entry.path() / "comm").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char comm[32];
      const ssize_t n = ::read(fd, comm, sizeof comm);
      ::close(fd);
      if (n == static_cast<ssize_t>(wanted.size()) && std::memcmp(comm, wanted.data(), wanted.size()) == 0) {
        found = static_cast<pid_t>(std::stol(name));
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_FindByExecutable)->Apply([](auto* b) { bench::MedianOfRuns(b); });
BENCHMARK(BM_ScanShortNames)->Apply([](auto* b) { bench::MedianOfRuns(b); });

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Server();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "bootstrap-process-scan-vs-comm-scan", "BM_FindByExecutable", "BM_ScanShortNames",
                TGoalBound::kAtMost, 2);
  ::kill(Server().Pid, SIGKILL);
  ::waitpid(Server().Pid, nullptr, 0);
  std::error_code ec;
  fs::remove_all(Server().Work, ec);
  benchmark::Shutdown();
  return 0;
}
