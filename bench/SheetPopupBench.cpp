// bench-deps: sheets_widgets
// Opening the choice menu of a pop-up list edit with 200 options in nested
// submenus (the model's menu rebuilt, the QMenu built from it and shown)
// against building and showing a plain QMenu with the same actions, in the
// same run.  Goal: the edit's menu takes at most twice as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchQt.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/sheets_widgets/PopupHost.h"
#include "sheets/sheets_widgets/RvcEditView.h"

namespace {

constexpr int kGroups = 20;
constexpr int kPerGroup = 9;  // 20 group captions and 180 choices: 200 options

std::string GroupCaption(int g) { return "Group " + std::to_string(g + 1); }
std::string ChoiceCaption(int g, int i) { return "Choice " + std::to_string(g + 1) + "." + std::to_string(i + 1); }

std::vector<std::string> Options() {
  std::vector<std::string> lines;
  for (int g = 0; g < kGroups; ++g) {
    lines.push_back(GroupCaption(g));
    lines.push_back("SUBMENU_START");
    for (int i = 0; i < kPerGroup; ++i) lines.push_back(ChoiceCaption(g, i) + "=V" + std::to_string(g * 100 + i));
    lines.push_back("SUBMENU_END");
  }
  return lines;
}

// Closed and gone, as after the user's choice.
void Dismissed(QMenu* menu) {
  menu->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_PopupListMenu(benchmark::State& state) {
  QWidget window;
  window.resize(400, 300);
  rv::TRvcPopupListEdit model;
  model.Left = 10;
  model.Top = 10;
  model.Width = 160;
  model.Height = 21;
  model.SetOptionList(Options());
  auto* view = new rv::TRvcEditView(model, &window);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    model.BuildChoiceMenu();
    model.ShowChoiceMenu(100, 10, false);
    QMenu* menu = view->Popups().OpenMenu();
    if (menu == nullptr) {
      state.SkipWithError("no menu opened");
      break;
    }
    Dismissed(menu);
  }
}

void BM_PlainQMenu(benchmark::State& state) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    auto* menu = new QMenu(&window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int g = 0; g < kGroups; ++g) {
      QMenu* sub = menu->addMenu(QString::fromStdString(GroupCaption(g)));
      for (int i = 0; i < kPerGroup; ++i) {
        QAction* action = sub->addAction(QString::fromStdString(ChoiceCaption(g, i)));
        QObject::connect(action, &QAction::triggered, menu, [] {});
      }
    }
    menu->popup(window.mapToGlobal(QPoint(100, 20)));
    Dismissed(menu);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_PopupListMenu)->Apply(Setup);
BENCHMARK(BM_PlainQMenu)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {},
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "popup-menu-vs-qmenu", "BM_PopupListMenu", "BM_PlainQMenu", TGoalBound::kAtMost, 2);
      });
}
