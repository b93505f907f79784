/*
 * Puts a real TdlgUpdate on screen and checks what its widgets show after calls and input. Reports
 * and cancel questions go in through the static LogProc and ContinueProc, with the dialog's
 * address as the user pointer, just as a running task would send them. Each test builds its own
 * dialog, so no state passes between tests.
 */
#include "plugins/update/widgets/UpdateDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/widgets/ProgressBar.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/tasklib/TaskPluginApi.h"

namespace rv {
namespace {

class UpdateDlgTest : public ::testing::Test {
protected:
  // A QWidget needs an application object before it is constructed; SetUp runs ahead of the test
  // body, so the dialogs built there find one.
  void SetUp() override { test::App(); }
};

TEST_F(UpdateDlgTest, ShowingItStartsAfresh) {
  TdlgUpdate dlg;
  // Put in before the window is shown, so the empty memo below proves that ShowWindow clears old
  // text.
  dlg.Memo()->appendPlainText("old line");
  dlg.ShowWindow(true, "Ravlen Updater");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.isModal());
  EXPECT_EQ(dlg.windowTitle(), "Ravlen Updater");
  EXPECT_TRUE(dlg.Memo()->toPlainText().isEmpty());
  EXPECT_TRUE(dlg.StatusLabel()->text().isEmpty());
  EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
  EXPECT_TRUE(dlg.ProgressBar()->Activated());
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(dlg.size(), QSize(542, 468));
  dlg.ShowWindow(false, {});
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(UpdateDlgTest, ReportsGoWhereTheirKindSays) {
  TdlgUpdate dlg;
  dlg.ShowWindow(true, "Updater");
  struct Case {
    std::int32_t pos, max;
    const char* msg;
    std::uint8_t kind;
  } cases[] = {
      {-1, -1, "status:Downloading...", RV_TASK_PROGRESS},
      {1, 4, "files:Downloading file 2 of 4", RV_TASK_PROGRESS},
      {300, 1000, "file:", RV_TASK_PROGRESS},
      {2, 9, "plain progress", RV_TASK_PROGRESS},
      {-1, -1, "Downloading Quote", RV_TASK_LOG_LINE},
      {-1, -1, "Error getting x.rvx", RV_TASK_LOG_LINE | RV_TASK_ERROR},
      {-1, -1, "a debug line", RV_TASK_DEBUG},
  };
  // The order counts: "plain progress" with 2 of 9 comes after both prefixed reports and must
  // leave their positions alone, and the debug line comes last and must not replace the error as
  // caption.
  for (const Case& c : cases) TdlgUpdate::LogProc(c.pos, c.max, c.msg, &dlg, c.kind);
  EXPECT_EQ(dlg.StatusLabel()->text(), "Downloading...");
  EXPECT_EQ(dlg.Memo()->toPlainText(), "Downloading Quote\nError getting x.rvx");
  const TProgressState& state = dlg.ProgressBar()->State();
  EXPECT_EQ(state.Position, 300);
  EXPECT_EQ(state.MaxPosition, 1000);
  EXPECT_EQ(state.Position2, 1);
  EXPECT_EQ(state.MaxPosition2, 4);
  EXPECT_EQ(state.Caption, "Error getting x.rvx");
}

TEST_F(UpdateDlgTest, CancelAndEscAskTheRunToStop) {
  TdlgUpdate dlg;
  dlg.ShowWindow(true, "Updater");
  std::uint8_t go = 1;
  TdlgUpdate::ContinueProc(&go, &dlg);
  EXPECT_EQ(go, 1);
  QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  TdlgUpdate::ContinueProc(&go, &dlg);
  EXPECT_EQ(go, 0);
  EXPECT_EQ(dlg.Memo()->toPlainText(), "Cancelling");

  TdlgUpdate other;
  other.ShowWindow(true, "Updater");
  // Escape only records the wish to stop; closing the window is left to the run's end.
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_TRUE(other.Cancelled());
  EXPECT_TRUE(other.isVisible()) << "the window stays until the run ends";
}

TEST_F(UpdateDlgTest, ThePanelFollowsTheWindowsWidth) {
  TdlgUpdate dlg;
  dlg.ShowWindow(true, "Updater");
  dlg.resize(800, 468);
  QApplication::processEvents();
  const int width = dlg.TopPanel()->width();
  EXPECT_EQ(width, 800);
  // QRect::right() is x + width - 1, hence the extra 1: at width 800 the bar ends at 790, the
  // label is 782 wide and the button starts at 362.
  EXPECT_EQ(dlg.ProgressBar()->geometry().right(), width - 9 - 1);
  EXPECT_EQ(dlg.StatusLabel()->width(), width - 18);
  EXPECT_EQ(dlg.CancelButton()->x(), (width - 75) / 2);
}

}  // namespace
}  // namespace rv
