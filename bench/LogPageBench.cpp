// bench-deps: admin_widgets
// The log page over a 20 MB log of several days (day blocks and a bold
// message on every line), fetched through a scripted port, against
// QPlainTextEdit::setPlainText of the same text, in the same run.  Goal:
// the page takes at most three times as long.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QTextEdit>

#include "admin/admin_core/tests/ScriptedAdminPort.h"
#include "admin/admin_widgets/LogPage.h"
#include "admin/admin_widgets/tests/PageWindowFixture.h"
#include "bench/BenchQt.h"
#include "core/widgets/QtText.h"
#include "engine/protocol/TaskBodies.h"

namespace {

constexpr std::size_t kLogBytes = 20u << 20;

const std::string& Log() {
  static const std::string log = [] {
    std::string text;
    text.reserve(kLogBytes + 128);
    for (int line = 0; text.size() < kLogBytes; ++line) {
      const int day = 10 + line / 40000;  // a new day every 40,000 lines
      text += "202312" + std::to_string(day) + " 10:00:00:000 Task step " + std::to_string(line) +
              " finished with the products of the current sheet\r\n";
    }
    return text;
  }();
  return log;
}

void BM_LogPage(benchmark::State& state) {
  rv::test::TScriptedAdminPort script;
  script.AnswerBody(rv::REQUEST_TASKS_GETLOG, rv::TTasksGetLogReply{.Log = Log()});
  rv::test::TPageWindow window(script.Port);
  rv::TLogPage page(window);
  page.resize(640, 480);
  page.show();
  for (auto _ : state) {
    page.ShowLogPage("Server Log");
    benchmark::DoNotOptimize(page.LogEdit()->document()->blockCount());
  }
}

void BM_PlainTextEdit(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.resize(640, 480);
  edit.show();
  for (auto _ : state) {
    edit.setPlainText(rv::ToQString(Log()));
    benchmark::DoNotOptimize(edit.document()->blockCount());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_LogPage)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_PlainTextEdit)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv, [] { Log(); },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "log-page-vs-plain-text", "BM_LogPage", "BM_PlainTextEdit", TGoalBound::kAtMost, 3);
      });
}
