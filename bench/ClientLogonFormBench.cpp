// bench-deps: client_widgets client_core
// Showing the log-on form until its first paint, against a bare QDialog
// with the same edits, buttons and an empty tree.  Goal: at most twice the
// bare dialog.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchQt.h"
#include "client/LogonController.h"
#include "client/client_widgets/FmRVLauncher.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"

namespace {

// Set by the first callback in main, used as the root folder by BM_LogonForm and deleted by the
// last callback.
std::string gFolder;

// Counts the paint events of the widget it watches.
class TPaintWatch : public QObject {
public:
  bool Painted = false;
  // Sets a flag and keeps no count. Returning false lets the event go on to the widget, so the
  // watched paint still takes place.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted = true;
    return false;
  }
};

// The filter goes in before show(), so that even a paint sent during show() is seen. The loop has
// no time limit and ends only once a paint event arrives, so the widget must be one that really
// gets painted.
void ShowUntilPainted(QWidget& widget) {
  TPaintWatch watch;
  widget.installEventFilter(&watch);
  widget.show();
  while (!watch.Painted) QCoreApplication::processEvents();
  widget.hide();
  widget.removeEventFilter(&watch);
}

// Answers the form without any engine: the users list stays as it was passed in, a log-on returns
// at once and the server time is 0. What BM_LogonForm measures is therefore the form's own work,
// not that of requests.
class TNoPort : public rv::TLogonPort {
public:
  bool IsRemote() const override { return false; }
  std::string Host() const override { return {}; }
  void UseServer(const std::string&, int) override {}
  void UseLinkedEngine() override {}
  void RetrieveUserDefList(rv::TRVUserDefList&) override {}
  void Logon(const std::string&, const std::string&) override {}
  void Logoff() noexcept override {}
  void AddNewUser(const rv::TNewUserDetails&, bool) override {}
  void RetrieveUserInfo(rv::TRVUserDef&) override {}
  void FileSync(bool, std::vector<std::string>&, const std::function<void(const std::string&)>&) override {}
  rv::TDateTime ServerTime() override { return 0; }
  void SetClientVersion(std::int64_t) override {}
};

class TNoHost : public rv::TLogonHost {
public:
  // Hands out a reference to the member, so the host has to outlive whoever keeps it.
  rv::TRVUserDef& CurrentUser() override { return user_; }
  void LoggedOn(const std::string&) override {}
  void ApplyDebugMode(bool) override {}
  void ForceClose() override {}
  bool UpdateFromInternet() override { return true; }

private:
  rv::TRVUserDef user_;
};

void BM_LogonForm(benchmark::State& state) {
  // The preferences, port, host and prompts are built once, outside the timed loop, and outlive
  // every form that is given them.
  rv::TRVPrefs prefs;
  prefs.Dirs.SetRootDir(gFolder);
  prefs.ClientPrefs.UserName = "pat";
  TNoPort port;
  TNoHost host;
  rv::TDialogPrompts prompts;
  for (auto _ : state) {
    // A new form in each pass, so its construction and destruction are timed along with the first
    // paint, as they are for the bare dialog.
    rv::TFmRVLauncher form(prefs, port, host, prompts);
    ShowUntilPainted(form);
  }
}

void BM_BareDialog(benchmark::State& state) {
  for (auto _ : state) {
    // The dialog is the parent of the controls created below and deletes them when it goes out of
    // scope at the end of the pass, so plain new leaks nothing.
    QDialog dialog;
    dialog.setFixedSize(480, 330);
    (new QLineEdit(&dialog))->setGeometry(112, 210, 200, 24);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(112, 240, 200, 24);
    (new QPushButton("Log In", &dialog))->setGeometry(330, 210, 130, 26);
    (new QPushButton("Exit", &dialog))->setGeometry(330, 240, 130, 26);
    (new QTreeWidget(&dialog))->setGeometry(10, 72, 460, 108);
    ShowUntilPainted(dialog);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_LogonForm)->Apply(Setup);
BENCHMARK(BM_BareDialog)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {
        // The process id keeps two runs at the same time out of each other's folder.
        gFolder = (std::filesystem::temp_directory_path() / ("rv_logonform_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(gFolder + "/Admin/Settings");
      },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "logon-form-vs-bare-dialog", "BM_LogonForm", "BM_BareDialog", TGoalBound::kAtMost, 2);
        // Removes the whole tree, and only after the goal has been printed.
        std::filesystem::remove_all(gFolder);
      });
}
