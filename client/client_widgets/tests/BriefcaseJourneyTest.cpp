// The briefcase's round trip through the main window against the real
// server on a temporary root: connected, the close takes "Demo" on the
// road; with the server stopped the next start works on the briefcase copy
// through the linked engine and changes a product; with the server back a
// second client changes the same product there; the next connected start
// compares, the sync dialog shows the conflict, "Use Local Versions" wins,
// sqlite3 finds the local value in the server's database, and both
// briefcase folders are gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/BriefcaseWindows.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgChecklist.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/DlgSyncProducts.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Messages are recorded and answered with their first button.
class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Messages;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options);
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

// What sqlite3 answers on the first file of the database's folder that
// takes the query; "" when none does.
std::string Sqlite(const std::string& folder, const std::string& sql) {
  if (!fs::is_directory(folder)) return "";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) + " " +
                                      test::ShellQuote(sql) + " 2>/dev/null");
    if (run.exitCode == 0 && !run.output.empty()) return run.output.substr(0, run.output.find_last_not_of('\n') + 1);
  }
  return "";
}

// The briefcase's windows answered from the event loop as the user would:
// the exit wording chooses the briefcase, the check-list only "Demo", the
// database dialog "Demo", the sync dialog the local versions.
class TBriefcaseAnswers {
public:
  TBriefcaseAnswers() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  std::vector<std::string> SyncRows;  // the sync dialog's rows, "group|product"
  bool TakeBriefcase = true;          // the exit wording's choice

private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* exit = qobject_cast<TDlgSelectConnection*>(modal)) {
      exit->Choose(TakeBriefcase);
      exit->OkButton()->click();
    } else if (auto* list = qobject_cast<TDlgChecklist*>(modal)) {
      list->SelectAll(false);
      for (int i = 0; i < list->CheckItems()->count(); ++i)
        if (list->CheckItems()->item(i)->text().startsWith("Demo")) list->SetChecked(i, true);
      list->CheckSpace();
      if (!list->OkButton()->isEnabled()) {
        ADD_FAILURE() << "the check-list keeps OK off";
        return list->reject();
      }
      list->OkButton()->click();
    } else if (auto* databases = qobject_cast<TDlgSelectDatabase*>(modal)) {
      const auto found = databases->ListDBs()->findItems("Demo", Qt::MatchFixedString);
      if (found.isEmpty()) return databases->done(TDlgSelectDatabase::mrCancelled);
      databases->ListDBs()->selectRow(found.front()->row());
      databases->BtnOpenDB()->click();
    } else if (auto* sync = qobject_cast<TDlgSyncProducts*>(modal)) {
      for (int g = 0; g < sync->GroupCount(); ++g)
        for (const TSyncRow& row : sync->Group(g).Rows) SyncRows.push_back(sync->Group(g).Caption + "|" + row.Name);
      sync->BtnUseLocal()->click();
      sync->BtnUpdateServer()->click();
    } else if (auto* errors = qobject_cast<TDlgMultipleErrors*>(modal)) {
      ADD_FAILURE() << "errors: " << ::testing::PrintToString(errors->Details);
      errors->close();
    } else if (modal) {
      ADD_FAILURE() << "unexpected window " << modal->metaObject()->className();
      modal->close();
    }
  }
  QTimer timer_;
};

// One run of the client as the program makes it, logged on as pat.
struct TClientRun {
  TRecordingPrompts Prompts;
  TClientSession Session;
  TClientMainWindow Window;
  TRVUserDef User;
  TMainWindowSession Shell;

  explicit TClientRun(TRVPrefs& prefs)
      : Session(prefs), Window(Session, Prompts), Shell(Window, User, [] { return 46000.0; }) {
    Session.Open([this](bool busy) { Window.SetBusy(busy); });
    Shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    Shell.RunLogonForm = [this] {
      Session.Port.SetUserName("pat");
      bool administrator = false;
      if (Session.Port.Logon("pwp", administrator) != RESULT_OK) return false;
      Session.EventLog.UserName = "pat";
      return true;
    };
  }
  ~TClientRun() {
    if (Window.isVisible()) Window.close();
    if (Session.Port.LoggedOn()) Session.Port.Logoff();
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TMessageDlgOptions& m : Prompts.Messages) captions.push_back(m.Caption);
    return captions;
  }
};

// The product's name saved through a port already on its database, with
// the time of the change (the two sides' changes differ in it).
void SaveName(TRVClientPort& port, const std::string& model, const std::string& dash, const std::string& name,
              const std::string& revised) {
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  const int row = grid.AddKeyRow(model, dash, false);
  grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), row, name);
  grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, revised);
  ASSERT_EQ(port.SetProducts(true, grid, 0, 0), RESULT_OK);
}

TEST(BriefcaseJourneyTest, ADatabaseGoesOnTheRoadAndComesBackWithTheLocalChangeKept) {
  test::App();
  auto journey = std::make_unique<test::TClientJourney>(std::vector<std::string>{"adm:pwa:admin", "pat:pwp"});
  ASSERT_EQ(InitRVPrefsAt({}, journey->ClientRoot()), "");
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmBoth;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey->Port();
  prefs.ClientPrefs.BackupEnabled = false;
  const std::string briefcase = prefs.Dirs.DatabaseDir() + "Demo.RV5";
  const std::string pictures = prefs.Dirs.PictureDir() + "Demo.PC5";
  const std::string server = journey->ServerRoot() + "Databases/Demo.RV5";
  const std::string product = Sqlite(server, "SELECT ModelNumber || '|' || DashCode FROM Master_General "
                                             "ORDER BY ModelNumber, DashCode LIMIT 1");
  ASSERT_FALSE(product.empty());
  const std::string model = product.substr(0, product.find('|')), dash = product.substr(product.find('|') + 1);
  const std::string nameOf = "SELECT stdProductName FROM Master_General WHERE ModelNumber = '" + model +
                             "' AND DashCode = '" + dash + "'";

  {  // Connected; the close takes Demo on the road.
    TBriefcaseAnswers answers;
    TClientRun run(prefs);
    ASSERT_TRUE(run.Session.Port.IsRemote());
    run.Window.show();
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    EXPECT_EQ(run.Session.Port.CurrentDatabase, "Demo");
    run.Window.close();
    EXPECT_FALSE(run.Window.isVisible());
    EXPECT_EQ(run.Captions(), std::vector<std::string>{"Got Databases"});
  }
  ASSERT_TRUE(fs::is_directory(briefcase));

  // The server stops: the next start works on the briefcase copy.
  journey->Server().Stop();
  {
    TBriefcaseAnswers answers;
    answers.TakeBriefcase = false;
    TClientRun run(prefs);
    ASSERT_FALSE(run.Session.Port.IsRemote());
    run.Window.show();
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    EXPECT_EQ(run.Session.Port.CurrentDatabase, "Demo");
    SaveName(run.Session.Port, model, dash, "Changed on the road", "46100.25");
  }
  EXPECT_EQ(Sqlite(briefcase, nameOf), "Changed on the road");

  // The server again, where a second client changes the same product.
  test::TServerProcess again(RV_SERVER_PROGRAM, journey->Folder());
  prefs.ClientPrefs.HostPort = again.Port();
  {
    test::TempFolder home{"rv_briefcase_home_"};
    TRVPrefs homePrefs;
    homePrefs.Dirs.SetRootDir(home.path() + "/");
    TRVClientPort port;
    port.Prefs = &homePrefs;
    port.Port = again.Port();
    port.SetUserName("adm");
    port.InstanceID = "second-client";
    bool administrator = false;
    ASSERT_EQ(port.Logon("pwa", administrator), RESULT_OK);
    ASSERT_EQ(port.ChangeDatabase("Demo"), RESULT_OK);
    SaveName(port, model, dash, "Changed at home", "46200.75");
    port.Logoff();
  }
  EXPECT_EQ(Sqlite(server, nameOf), "Changed at home");

  {  // Connected again: the comparison runs in the first showing.
    TBriefcaseAnswers answers;
    answers.TakeBriefcase = false;  // this close stays connected
    TClientRun run(prefs);
    ASSERT_TRUE(run.Session.Port.IsRemote());
    std::vector<std::string> released;
    const auto release = run.Session.Port.OnReleaseBriefcase;
    ASSERT_TRUE(static_cast<bool>(release));
    run.Session.Port.OnReleaseBriefcase = [&](const std::string& folder) {
      // Before 1063: nothing of the upload has been kept yet.
      const bool uploaded = fs::exists(prefs.Dirs.GetBackupsDir()) && !fs::is_empty(prefs.Dirs.GetBackupsDir());
      released.push_back(folder + (uploaded ? " after the upload" : ""));
      release(folder);
    };
    run.Shell.CompareReturn = [&run] { return CompareBriefcases(run.Window); };
    run.Window.show();
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    ASSERT_EQ(answers.SyncRows.size(), 1u) << ::testing::PrintToString(run.Captions());
    EXPECT_NE(answers.SyncRows[0].find(model), std::string::npos) << answers.SyncRows[0];
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].substr(0, released[0].find_last_not_of('/') + 1), briefcase);
  }
  EXPECT_EQ(Sqlite(server, nameOf), "Changed on the road");
  EXPECT_FALSE(fs::exists(briefcase));
  EXPECT_FALSE(fs::exists(pictures));
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
