// bench-deps: bench_fixtures server_tasks server_base engine_tasklib
// A task's reports on their way to its log: the test plug-in reports 100,000
// log lines through LogProc on the task thread, each handed to the main loop,
// filtered by its Kind and appended to the task's log; against appending the
// same lines to a log file directly with the same Append, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "engine/tasklib/TaskPluginApi.h"
#include "platform/win/TraceSink.h"
#include "server/base/MainLoop.h"
#include "server/base/ServerLog.h"
#include "server/tasks/TaskManager.h"

namespace rv {
namespace {

constexpr int kLines = 100000;

// The test plug-ins are built beside the benchmarks' folder.
std::string PluginFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "testplugins").string();
}

std::string WorkFolder() {
  static const std::string folder = rv::bench::MakeBenchFolder("rv_taskbench_");
  return folder;
}

void BM_TaskLogThroughMainLoop(benchmark::State& state) {
  TTraceCapture quiet{[](std::string_view) {}};
  const std::string programs = WorkFolder() + "/Programs/";
  std::filesystem::create_directories(programs);
  // Copied once: a library file is never rewritten in place under a mapping.
  std::error_code ec;
  std::filesystem::copy_file(PluginFolder() + "/rv_task_complete.rtp", programs + "task.rtp",
                             std::filesystem::copy_options::skip_existing, ec);
  TRVMainLoop loop;
  TTaskManager manager(loop, "");
  manager.SetProgramsDir(programs, WorkFolder() + "/none/");
  if (manager.TaskCount() != 1) {
    state.SkipWithError("the test plug-in is missing");
    return;
  }
  TRVServerLog log(WorkFolder() + "/Task.log");
  manager.OnTaskLog = [&](std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) {
    if (!(kind & (RV_TASK_LOG_LINE | RV_TASK_ERROR))) return;
    log.Append(std::to_string(pos) + "/" + std::to_string(max) + " - " + msg);
  };
  const std::string params = "lines=" + std::to_string(kLines);
  for (auto _ : state) {
    log.Clear();
    manager.RunTask(0, params, TTaskPriority::Normal, "");
    loop.ServeUntil([&] { return manager.RunningTask().empty(); });
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_DirectAppend(benchmark::State& state) {
  TRVServerLog log(WorkFolder() + "/Direct.log");
  for (auto _ : state) {
    log.Clear();
    for (int i = 1; i <= kLines; ++i)
      log.Append(std::to_string(i) + "/" + std::to_string(kLines) + " - line " + std::to_string(i));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void Repeat(benchmark::internal::Benchmark* b) {
  bench::MedianOfRuns(b);
  b->UseRealTime();
}

BENCHMARK(BM_TaskLogThroughMainLoop)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);
BENCHMARK(BM_DirectAppend)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);

}  // namespace

std::string WorkFolderForCleanUp() { return WorkFolder(); }

}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "task-log-vs-direct-append", "BM_TaskLogThroughMainLoop/real_time",
                "BM_DirectAppend/real_time", TGoalBound::kAtMost, 3);
  std::error_code ec;
  std::filesystem::remove_all(rv::WorkFolderForCleanUp(), ec);
  benchmark::Shutdown();
  return 0;
}
