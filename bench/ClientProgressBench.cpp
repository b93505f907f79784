// bench-deps: client_widgets
// 10,000 reports into the client's progress window, each with the window's
// event processing (the user's clicks reach only the window), against a
// bare QProgressBar set to the same values with processEvents after each,
// in the same run.  Goal: the window takes at most twice as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>
#include <cstdlib>

#include "bench/BenchQt.h"
#include "client/client_widgets/ClientProgressDlg.h"

namespace {

constexpr int kReports = 10000;

void BM_ProgressWindow(benchmark::State& state) {
  rv::TdlgClientProgress dialog;
  dialog.show();
  for (auto _ : state) {
    rv::TProgressArgs args;
    args.State = rv::psUpdate;
    args.MaxPosition = kReports;
    args.Title = "Exporting";
    for (int i = 0; i < kReports; ++i) {
      args.Position = i;
      dialog.Progress(args);
    }
    benchmark::DoNotOptimize(dialog.ContinueFlag());
  }
}

void BM_BareProgressBar(benchmark::State& state) {
  QProgressBar bar;
  bar.setRange(0, kReports);
  bar.show();
  for (auto _ : state) {
    for (int i = 0; i < kReports; ++i) {
      bar.setValue(i);
      QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(bar.value());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ProgressWindow)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_BareProgressBar)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {},
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "progress-window-vs-bar", "BM_ProgressWindow", "BM_BareProgressBar", TGoalBound::kAtMost, 2);
      });
}
