// bench-deps: admin_widgets admin_core output_widgets output_dialogs core_settings
// Showing a task page whose description has 300 edits and a BeforeSetParams
// script that fills every one of them, against building the same
// description's parameter page and writing its values without a script,
// in the same run.  The goal is the task page over the plain page.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QWidget>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "admin/admin_core/TaskPageLogic.h"
#include "admin/admin_widgets/TaskPage.h"
#include "bench/BenchGoals.h"
#include "bench/BenchQt.h"
#include "core/settings/TaskParams.h"
#include "output/output_widgets/ParamPage.h"

namespace {

// Times showing a task page against building the bare parameter page from the same generated
// description. Prepare turns that description into the globals: two XML strings, which
// TBenchServer hands to the task page on request, and a parameter list, which BM_ParamPage uses
// directly. Prepare therefore has to run before either benchmark. main passes it to the shared
// runner together with the callback that prints the ratio.
constexpr int kControls = 300;

class TBenchWindow : public rv::TAdminWindowServices {
public:
  TBenchWindow() {
    // Each action is a child of window_, so Qt deletes it with the window and the array holds
    // plain pointers.
    for (std::size_t i = 0; i < rv::kAdminActionCount; ++i) actions_[i] = new QAction(&window_);
  }
  // Throwing makes a benchmark that reaches for the port or the settings stop instead of timing
  // something else.
  rv::TRVClientPort& Port() override { throw std::logic_error("no port"); }
  rv::TAdminSettings& Settings() override { throw std::logic_error("no settings"); }
  QWidget* Window() override { return &window_; }
  QAction* Action(rv::TAdminAction action) override { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(rv::TAdminMenu) override { return nullptr; }
  QTreeWidget* Tree() override { return nullptr; }
  const rv::TAdminServerTraits& ServerTraits() override { return traits_; }
  rv::TAdminDialogs& Dialogs() override { return dialogs_; }
  void RebuildTree() override {}
  void SetStatusText(int, const std::string&) override {}

private:
  QWidget window_;
  std::array<QAction*, rv::kAdminActionCount> actions_{};
  rv::TAdminServerTraits traits_;
  // Takes the address of window_, so window_ must stay declared above it: members are built in
  // order and destroyed in reverse.
  rv::TAdminDialogs dialogs_{&window_};
};

std::string gDescriptions, gValues;
std::unique_ptr<rv::TTaskParamList> gPlain;

class TBenchServer : public rv::TTaskRequests {
public:
  std::string RunningTask(std::vector<std::string>&) override { return {}; }
  void GetInfo(const std::string&, std::string& d, std::string& v, std::string& s) override {
    d = gDescriptions;
    v = gValues;
    s = "<TaskTimer><Enabled>False</Enabled></TaskTimer>";
  }
  void ChangeInfo(const std::string&, const std::string&, const std::string&) override {}
  int Start(const std::string&) override { return 2000; }
  void Cancel(const std::string&) override {}
};

// Lays the edits out three to a row. For i = 4 the edit edt4 belongs to parameter P4 with "value
// 4", at Left 8 + 1 * 130 = 138 and Top 8 + 1 * 24 = 32.
rv::TTaskParamList Description(bool withScript) {
  rv::TTaskParamList list;
  list.Name = "Bench";
  list.GUILines.push_back("<Components>");
  for (int i = 0; i < kControls; ++i) {
    const std::string name = "edt" + std::to_string(i);
    list.AddParam("P" + std::to_string(i), "value " + std::to_string(i), rv::tptString, true, name, "Text");
    for (const std::string& line :
         {"<TEdit name=\"" + name + "\">", "Left = " + std::to_string(8 + (i % 3) * 130),
          "Top = " + std::to_string(8 + (i / 3) * 24), std::string("Width = 120"), std::string("Height = 21"),
          std::string("</TEdit>")})
      list.GUILines.push_back(line);
  }
  list.GUILines.push_back("</Components>");
  // The loop's upper bound is inclusive, so it runs to 299, and "edt" & i must match the names
  // given above.
  if (withScript)
    list.BeforeSetParams = {"Dim i", "For i = 0 To " + std::to_string(kControls - 1),
                            "SetObjectProp TaskWindow.FindControl(\"edt\" & i), \"Text\", \"filled \" & i", "Next"};
  return list;
}

void Prepare() {
  gDescriptions = Description(true).GetXML(true, true);
  gValues = Description(false).GetXML(false, false);
  gPlain = std::make_unique<rv::TTaskParamList>(Description(false));
}

void BM_TaskPage(benchmark::State& state) {
  // Declared before the page that refers to it, so it is destroyed after it.
  TBenchWindow window;
  rv::TTaskAdminPage page(window, window.Window());
  page.SetRequests(std::make_unique<TBenchServer>());
  for (auto _ : state) {
    page.ShowTaskPage("Bench");
    benchmark::DoNotOptimize(page.ParamPage());
  }
}

void BM_ParamPage(benchmark::State& state) {
  for (auto _ : state) {
    // Surface and page are new in each pass, so their construction and destruction are timed too,
    // while BM_TaskPage shows the task again on one page.
    QWidget surface;
    rv::TParamPage page(surface);
    rv::BuildParamControls(*gPlain, page);
    rv::WriteParamsToControls(*gPlain, page);
    benchmark::DoNotOptimize(page.Widget("edt0"));
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_TaskPage)->Apply(Setup);
BENCHMARK(BM_ParamPage)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(argc, argv, Prepare, [](const TGoalReporter& reporter) {
    // With the plain page at 20 ms, the task page may take up to 30 ms.
    PrintTimeGoal(reporter, "task-page-vs-param-page", "BM_TaskPage", "BM_ParamPage", TGoalBound::kAtMost, 1.5);
    // Frees the list before main returns, not during static destruction.
    gPlain.reset();
  });
}
