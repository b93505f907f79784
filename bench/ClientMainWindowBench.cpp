// bench-deps: client_widgets client_core sheets_widgets engine_users bench_fixtures
// Two costs of the client's main window, each against plain Qt in the same
// run.  From the end of the log-on to the first paint of the master sheet
// with the database activated (the user's record, the groups, the master
// sheet fetched, loaded and shown, the engine's database changed, the option
// files, the sheet list, the address lists and the product tree), on the
// engine linked into this program, against a bare QMainWindow with the same
// menus showing a QWidget of the same size.  And the product tree with
// 100,000 products filled, shown and scrolled from top to bottom, against a
// QTableView over a QStandardItemModel with the same rows.  Goals: at most
// four and two times as slow.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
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
#include "core/datawidgets/ProductTree.h"
#include "core/settings/InstallRoot.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "engine/users/UserDefs.h"

namespace {

constexpr int kProducts = 100000;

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
    shell.reset();
    window.reset();
    session.Port.Logoff();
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

void ScrollToBottom(QAbstractScrollArea& view) {
  QScrollBar* bar = view.verticalScrollBar();
  for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
    bar->setValue(v);
    view.viewport()->repaint();
  }
}

void BM_ProductTree(benchmark::State& state) {
  for (auto _ : state) {
    rv::TRVProductTree tree;
    tree.resize(300, 600);
    rv::TRVProductTreeModel& model = tree.Model();
    model.IsMasterTree = true;
    model.Arrangement = rv::TRVProductSortOptions::Of({rv::psSortModel});
    for (int i = 0; i < kProducts; ++i)
      model.MasterList.Add("M" + std::to_string(100000 + i), "", "Product " + std::to_string(i));
    model.UpdateTree("", "");
    tree.show();
    WaitExposed(&tree);
    ScrollToBottom(tree);
  }
}

void BM_TableView(benchmark::State& state) {
  for (auto _ : state) {
    QTableView view;
    view.resize(300, 600);
    QStandardItemModel model(kProducts, 1);
    for (int i = 0; i < kProducts; ++i)
      model.setItem(i, 0, new QStandardItem("M" + QString::number(100000 + i) + "  Product " + QString::number(i)));
    view.setModel(&model);
    view.show();
    WaitExposed(&view);
    ScrollToBottom(view);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->UseRealTime()->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_MainWindowToMasterSheet)->Apply(Setup);
BENCHMARK(BM_BareMainWindow)->Apply(Setup);
BENCHMARK(BM_ProductTree)->Apply(Setup);
BENCHMARK(BM_TableView)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  return rv::bench::RunOffscreenMedians(argc, argv, PrepareRoot, [](const rv::bench::TGoalReporter& reporter) {
    rv::bench::PrintTimeGoal(reporter, "main-window-vs-bare-window", "BM_MainWindowToMasterSheet", "BM_BareMainWindow",
                             rv::bench::TGoalBound::kAtMost, 4);
    rv::bench::PrintTimeGoal(reporter, "product-tree-vs-table-view", "BM_ProductTree", "BM_TableView",
                             rv::bench::TGoalBound::kAtMost, 2);
    rv::FreeRVPrefs();
  });
}
