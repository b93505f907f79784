// The main window's shell: its menus, the output hooks a program with
// windows installs, and what closing does with the event log before and
// after a user is known.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientOutputHooks.h"
#include "core/base/ValueScope.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ToolButton.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "output/output_widgets/ReportOutputDialogs.h"
#include "output/reports/RVReportOutputUI.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Keeps error texts in a list, so that a test can count and read them and no dialog waits for a
// click.
class TRecordingPrompts : public TDialogPrompts {
public:
  void ShowError(QWidget*, const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

// Holds only what the windows share. Each test builds its own session and window, because some
// must set the edition or the user's name before the window exists.
class ClientMainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "root/Admin");
    prefs_.Dirs.SetRootDir(temp_ / "root");
  }
  test::TAppFirst app_;
  test::TempFolder temp_{"rv_clientwindow_"};
  TRVPrefs prefs_;
  TRecordingPrompts prompts_;
};

TEST_F(ClientMainWindowTest, TheShellHasTheTopMenusWithDebugHidden) {
  TClientSession session(prefs_);
  TClientMainWindow window(session, prompts_);
  QStringList shown, hidden;
  // The conditional picks the list that receives the caption, so each menu lands in exactly one of
  // the two, in menu bar order.
  for (QAction* action : window.menuBar()->actions()) (action->isVisible() ? shown : hidden) << action->text();
  EXPECT_EQ(shown, (QStringList{"&File", "&Edit", "&View", "F&ormat", "&Reports", "&Tools", "&Help"}));
  EXPECT_EQ(hidden, QStringList{"&Debug"});
  window.resize(800, 560);
  window.show();
  QApplication::processEvents();
  test::SaveScreenshot(window, "client_main_window_shell");
}

// A long status is drawn in the status's own slot, never over the panels
// beside it, however narrow the window.
TEST_F(ClientMainWindowTest, TheStatusBarPanelsNeverCoverEachOther) {
  TClientSession session(prefs_);
  TClientMainWindow window(session, prompts_);
  auto* status = window.StatusPanel()->findChild<TRVToolButton*>("RVToolBtnStatus");
  ASSERT_NE(status, nullptr);
  status->SetText("Work In Progress by somebody on 28-Dec-2026 10:51:13 PM");
  window.show();
  // The same window shrinks step by step. The events are processed after each resize so that the
  // layout has settled before the positions are read.
  for (const int width : {800, 640, 420}) {
    SCOPED_TRACE(width);
    window.resize(width, 560);
    QApplication::processEvents();
    std::vector<QRect> panels;
    // The status must stay first in this list, because the width check below takes panels[0] for
    // it.
    for (const char* name : {"RVToolBtnStatus", "RVToolBtnDecimalPrecision", "RVToolBtnNetworkStatus",
                             "ProgressClientStatus"}) {
      auto* panel = window.StatusPanel()->findChild<QWidget*>(name);
      ASSERT_NE(panel, nullptr) << name;
      // geometry() is relative to the parent widget, so comparing these rectangles relies on the
      // panels having the same parent.
      panels.push_back(panel->geometry());
    }
    // Starting j at i + 1 compares each pair once: four panels give six pairs.
    for (std::size_t i = 0; i < panels.size(); ++i)
      for (std::size_t j = i + 1; j < panels.size(); ++j)
        EXPECT_FALSE(panels[i].intersects(panels[j])) << i << " and " << j;
    // Without a least width, a status squeezed to nothing would also pass the overlap check.
    EXPECT_GE(panels[0].width(), 90);
    if (width == 800) test::SaveScreenshot(*window.StatusPanel(), "client_status_bar_long_status");
  }
}

TEST_F(ClientMainWindowTest, TheMultipleProductsCommandIsNamedByTheEdition) {
  struct TCase {
    TRVVersionType Type;
    const char* Caption;
    const char* Hint;
  } cases[] = {
      {vtFull, "&Create/Modify Multiple Products", "Create/Modify Multiple Products"},
      {vtRetailSpecific, "&Create Multiple Products", "Create Multiple Products"},
  };
  // The edition is shared by the whole test program. The scope object starts with the present
  // value and puts it back when the test ends, so that later tests do not see the last case's
  // edition.
  const TValueScope<TRVVersionType> restore(RVVersionInfo().VersionType, RVVersionInfo().VersionType);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    // Set before the window is built, and each case builds a new one, so the captions may be
    // settled during construction.
    RVVersionInfo().VersionType = c.Type;
    TClientSession session(prefs_);
    TClientMainWindow window(session, prompts_);
    const QAction* action = window.Actions().Action(TClientAction::CreateMultipleProducts);
    EXPECT_EQ(action->text().toStdString(), c.Caption);
    EXPECT_EQ(action->toolTip().toStdString(), c.Hint);
    // Menu entry and toolbar button must give the same hint, so both are checked in each edition.
    EXPECT_EQ(window.Actions().ToolButton("RVToolBtnMultiple")->toolTip().toStdString(), c.Hint);
  }
}

TEST_F(ClientMainWindowTest, TheOutputHooksAreInstalled) {
  TClientSession session(prefs_);
  TClientMainWindow window(session, prompts_);
  // Both hooks are cleared after the window is built, so the checks below can only pass through
  // what InstallClientOutputHooks installs.
  SetReportOutputUI(nullptr);
  SetReportExcelOutput({});
  InstallClientOutputHooks(&window);
  // The cast yields null for an object of another type, so this checks which kind of output UI is
  // installed, not merely that there is one.
  EXPECT_NE(dynamic_cast<TWidgetReportOutputUI*>(&ReportOutputUI()), nullptr);
  EXPECT_TRUE(HasReportExcelOutput());
}

TEST_F(ClientMainWindowTest, ClosingSavesTheLogOfAUserAndReportsAFailure) {
  // The three blocks below share this folder and the prompts, so their order matters: the folder
  // must still be missing after the first, and the error list still empty after the second.
  const std::string logs = temp_ / "root/Admin/UserEventLogs";
  {
    TClientSession session(prefs_);
    TClientMainWindow window(session, prompts_);
    window.show();
    window.close();  // no user yet: nothing to save
    EXPECT_FALSE(std::filesystem::exists(logs));
  }
  {
    TClientSession session(prefs_);
    // The user's name becomes the file's name, pat.log. Saving also has to create the folder,
    // which the first block found missing.
    session.EventLog.UserName = "pat";
    TClientMainWindow window(session, prompts_);
    window.show();
    window.close();
    EXPECT_TRUE(std::filesystem::exists(logs + "/pat.log"));
    EXPECT_TRUE(prompts_.errors.empty());
  }
  {
    TClientSession session(prefs_);
    // This name would lead out of the log folder, so no file can be named after it. The save is
    // refused, and closing the window passes the reason to the prompts.
    session.EventLog.UserName = "../pat";
    TClientMainWindow window(session, prompts_);
    window.show();
    window.close();
    // An ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(prompts_.errors.size(), 1u);
    EXPECT_NE(prompts_.errors[0].find("cannot name an event log file"), std::string::npos);
  }
}

}  // namespace
}  // namespace rv
