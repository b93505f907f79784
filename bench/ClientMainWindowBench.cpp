// bench-deps: client_widgets client_core sheets_widgets engine_users bench_fixtures
// The client's main window against plain Qt in the same run: from the end of the log-on to the first paint of the master sheet
// with the database activated (the user's record, the groups, the master
// sheet fetched, loaded and shown, the engine's database changed, the option
// files, the sheet list, the address lists and the product tree), on the
// engine linked into this program, against a bare QMainWindow with the same
// menus showing a QWidget of the same size.  Goal: at most four times as
// slow.  (The product tree's goal is bench/ProductTreeBench.)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "bench/BenchQt.h"
#include "bench/fixtures/BenchFolders.h"
#include "client/ClientMenuLayout.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/MainWindowSession.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/InstallRoot.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "engine/users/UserDefs.h"

namespace {

class TQuietPrompts : public rv::TDialogPrompts {
public:
  int Message(const rv::TMessageDlgOptions& options) override {
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string&) override {}
};

std::string gRoot;

void PrepareRoot() {
  gRoot = rv::bench::MakeBenchFolder("rv_mainwindow_") + "/root/";
  rv::OpenInstallRoot(gRoot, RV_CLIENT_PROGRAM, [](const std::string&) {});
  rv::TRVUserDefList users;
  users.AddUser("bench", "pw");
  users.FindName("bench")->Administrator = true;
  users.SaveToFile(gRoot + "Admin/RVUsers.bin");
  if (!rv::InitRVPrefsAt({}, gRoot).empty()) throw std::runtime_error("no preferences at " + gRoot);
  rv::RVPrefs()->ClientPrefs.CommunicationMode = rv::cmStandAlone;
}

void WaitExposed(QWidget* widget) {
  while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Answers the database dialog with Demo as soon as it shows.
void ChooseDemo() {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<rv::TDlgSelectDatabase*>(QApplication::activeModalWidget());
    if (!dialog) return ChooseDemo();
    dialog->Events.OnSelectDatabase("Demo");
    dialog->done(rv::TDlgSelectDatabase::mrUseDatabase);
  });
}


void BM_MainWindowToMasterSheet(benchmark::State& state) {
  TQuietPrompts prompts;
  for (auto _ : state) {
    state.PauseTiming();
    rv::TClientSession session(*rv::RVPrefs());
    auto window = std::make_unique<rv::TClientMainWindow>(session, prompts);
    session.Open();
    rv::TRVUserDef user;
    auto shell = std::make_unique<rv::TMainWindowSession>(*window, user);
    session.Port.SetUserName("bench");
    bool administrator = false;
    session.Port.Logon("pw", administrator);
    session.EventLog.UserName = "bench";
    shell->Arguments = {"RVClient", "-RVLaunchPermit"};
    window->show();
    WaitExposed(window.get());
    state.ResumeTiming();
    ChooseDemo();
    shell->Start();
    // The first paint of the sheet on screen.
    if (QWidget* sheet = window->SheetView()) sheet->repaint();
    state.PauseTiming();
    window->close();
    shell.reset();  // logs off
    window.reset();
    state.ResumeTiming();
  }
}

// The same menus and a widget the size of the window's content.
void BM_BareMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    std::vector<QMenu*> open;
    for (const rv::TMenuEntry& entry : rv::ClientMenuBarLayout()) {
      using K = rv::TMenuEntryKind;
      if (entry.Kind == K::Menu)
        open.push_back(window.menuBar()->addMenu(QString::fromLatin1(entry.Caption.data(), entry.Caption.size())));
      else if (entry.Kind == K::SubMenu || entry.Kind == K::Holder)
        open.push_back(open.back()->addMenu("Sub"));
      else if (entry.Kind == K::Item || entry.Kind == K::Text)
        open.back()->addAction(new QAction("Entry", &window));
      else if (entry.Kind == K::Separator)
        open.back()->addSeparator();
      else if (entry.Kind == K::End)
        open.pop_back();
    }
    auto* content = new QWidget(&window);
    content->setMinimumSize(800, 560);
    window.setCentralWidget(content);
    window.resize(800, 600);
    window.show();
    WaitExposed(&window);
    benchmark::DoNotOptimize(content);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->UseRealTime()->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_MainWindowToMasterSheet)->Apply(Setup);
BENCHMARK(BM_BareMainWindow)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  return rv::bench::RunOffscreenMedians(argc, argv, PrepareRoot, [](const rv::bench::TGoalReporter& reporter) {
    rv::bench::PrintTimeGoal(reporter, "main-window-vs-bare-window", "BM_MainWindowToMasterSheet", "BM_BareMainWindow",
                             rv::bench::TGoalBound::kAtMost, 4);
    rv::FreeRVPrefs();
  });
}
