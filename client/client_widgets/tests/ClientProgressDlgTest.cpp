// The client's progress window: its layouts on screen, the saved display
// put back (and nothing without one), the abort that later reports cannot
// undo, and an Abort click that arrives under the hourglass while the rest
// of the program gets none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "client/client_widgets/ClientProgressDlg.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Feeds hand-made progress reports to a real dialog and reads its widgets back after them. A
// report's state picks the layout and whether the abort button can be used, while ContinueFlag()
// is what a working loop would ask before its next step. The fixture builds a new dialog for each
// test, so an abort or a saved display cannot leak from one test into the next. The last test
// plays the working loop itself, with mouse events waiting in Qt's queue.
TProgressArgs Report(int position, int max, std::uint8_t state, const std::string& title = {},
                     const std::string& caption = "|") {
  TProgressArgs args;
  args.Position = position;
  args.MaxPosition = max;
  args.State = state;
  args.Title = title;
  args.Caption = caption;
  return args;
}

class ClientProgressDlgTest : public ::testing::Test {
protected:
  // Stands before dialog_ because members are built in declaration order, and Qt needs its
  // application object before the first widget.
  test::TAppFirst app_;
  TdlgClientProgress dialog_;
};

TEST_F(ClientProgressDlgTest, TheWindowTakesTheLayoutOfEachReport) {
  dialog_.show();
  dialog_.Progress(Report(1, 10, psUpdateNoAbort));
  EXPECT_EQ(dialog_.GrpProgress()->height(), 49);
  // isVisibleTo() asks whether the button would show inside the dialog, so the answer depends on
  // the layout and not on the window's own state.
  EXPECT_FALSE(dialog_.BtnCancel()->isVisibleTo(&dialog_));
  EXPECT_FALSE(dialog_.LblTitle()->isVisibleTo(&dialog_));
  dialog_.Progress(Report(2, 10, psUpdate, "Comparing Demo"));
  EXPECT_EQ(dialog_.GrpProgress()->height(), 109);
  EXPECT_EQ(dialog_.Bar()->y(), 44);
  EXPECT_EQ(dialog_.BtnCancel()->y(), 72);
  EXPECT_TRUE(dialog_.BtnCancel()->isEnabled());
  // The end report stops the loop as well: with no click at all, ContinueFlag() turns false.
  dialog_.Progress(Report(-1, 0, psEnd, "Comparing Demo"));
  EXPECT_FALSE(dialog_.BtnCancel()->isEnabled());
  EXPECT_FALSE(dialog_.ContinueFlag());

  dialog_.SetMode(1);
  // Entries are name=value pairs; the list shows the name padded with blanks, and the value 1 as
  // "Comparing...".
  dialog_.SetDatabaseLines({"Demo Product=1", "Other=2"});
  EXPECT_TRUE(dialog_.ListBoxDBs()->isVisibleTo(&dialog_));
  EXPECT_EQ(dialog_.ListBoxDBs()->item(0)->text().toStdString(), "Demo Product                   - Comparing...");
  EXPECT_EQ(dialog_.ListBoxDBs()->sizeHintForRow(0), 16);
  dialog_.SetMode(0);
  EXPECT_FALSE(dialog_.ListBoxDBs()->isVisibleTo(&dialog_));
}

TEST_F(ClientProgressDlgTest, RestoreWithoutSaveChangesNothingAndASavedDisplayComesBack) {
  dialog_.setWindowTitle("Export Products");
  dialog_.show();
  dialog_.Progress(Report(3, 8, psUpdate, "Writing", "Product 3"));
  EXPECT_FALSE(dialog_.RestoreState());
  EXPECT_EQ(dialog_.windowTitle(), "Export Products");
  EXPECT_EQ(dialog_.LblTitle()->text(), "Writing");
  EXPECT_EQ(dialog_.Bar()->State().Position, 3);

  dialog_.SaveState();
  dialog_.setWindowTitle("Server busy");
  // Overwrites all that was saved: title, text, position and, through the no-abort state, the
  // layout. That is why the button's visibility is checked again after the restore.
  dialog_.Progress(Report(1, 1, psUpdateNoAbort, "Waiting for the server", "retry 1"));
  ASSERT_TRUE(dialog_.RestoreState());
  EXPECT_EQ(dialog_.windowTitle(), "Export Products");
  EXPECT_EQ(dialog_.LblTitle()->text(), "Writing");
  EXPECT_EQ(dialog_.Bar()->State().Position, 3);
  EXPECT_EQ(dialog_.Bar()->State().MaxPosition, 8);
  EXPECT_EQ(dialog_.Bar()->State().Caption, "Product 3");
  EXPECT_TRUE(dialog_.BtnCancel()->isVisibleTo(&dialog_));
  EXPECT_FALSE(dialog_.RestoreState());  // put back once
}

TEST_F(ClientProgressDlgTest, AnAbortStaysUntilTheWindowIsShownAgain) {
  dialog_.show();
  dialog_.Progress(Report(1, 10, psStart, "Updating"));
  ASSERT_TRUE(dialog_.ContinueFlag());
  // The click leaves the button visible but disabled, so the user sees that the abort was taken.
  QTest::mouseClick(dialog_.BtnCancel(), Qt::LeftButton);
  EXPECT_FALSE(dialog_.ContinueFlag());
  EXPECT_TRUE(dialog_.BtnCancel()->isVisibleTo(&dialog_));
  EXPECT_FALSE(dialog_.BtnCancel()->isEnabled());
  // The loop's next reports enable the button and even activate the bar,
  // but the user's abort holds.
  dialog_.Progress(Report(2, 10, psUpdate));
  EXPECT_TRUE(dialog_.BtnCancel()->isEnabled());
  // A start report activates the bar again, so ContinueFlag() cannot rest on the bar alone; the
  // abort has to be remembered apart from it.
  dialog_.Progress(Report(3, 10, psStart));
  EXPECT_TRUE(dialog_.Bar()->Activated());
  EXPECT_FALSE(dialog_.ContinueFlag());
  // Qt ignores show() on a window that is already visible, so it must be hidden first for the new
  // showing to clear the abort.
  dialog_.hide();
  dialog_.show();
  dialog_.Progress(Report(1, 10, psStart));
  EXPECT_TRUE(dialog_.ContinueFlag());
}

TEST_F(ClientProgressDlgTest, AbortIsHeardUnderTheHourglassAndOtherWindowsGetNoClicks) {
  QWidget other;
  QPushButton* elsewhere = new QPushButton("Start again", &other);
  int elsewhereClicks = 0;
  QObject::connect(elsewhere, &QPushButton::clicked, [&] { ++elsewhereClicks; });
  other.show();
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto postClick = [](QWidget* target) {
    const QPointF at = QPointF(target->rect().center());
    const QPointF global = QPointF(target->mapToGlobal(target->rect().center()));
    // Posted and not sent: the event waits in the queue until something inside the loop below
    // processes events, which here has to be Progress(). The queue takes ownership of the event,
    // hence the plain new.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
  };
  dialog_.Progress(Report(0, 100, psStart, "Long work"));
  int steps = 0;
  // The limit of 100 ends the loop even if the abort is never heard.
  for (; dialog_.ContinueFlag() && steps < 100; ++steps) {
    // Both clicks are queued while steps is 5. The Progress() call of the same pass handles the
    // abort, the increment makes steps 6, and the loop condition then fails, which gives the 6
    // expected below.
    if (steps == 5) {
      postClick(elsewhere);
      postClick(dialog_.BtnCancel());
    }
    dialog_.Progress(Report(steps, 100, psUpdate));
  }
  // The override cursor belongs to the whole application, so it must be taken off again or later
  // tests would run under it.
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(elsewhereClicks, 0);
}

}  // namespace
}  // namespace rv
