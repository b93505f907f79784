// The retry handler's windows: the hourglass of the first retry, the
// application-modal "Server Locked" window that counts the retries and
// whose Abort ends the session at the next one, and an operation's
// progress display that comes back once the server answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "client/PortRetry.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/PortRetryWindows.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// The fixture runs PortRetry against a real progress dialog. The session callbacks write into its
// members, so after each retry a test can read whether the session was ended, which messages went
// out and where progress was routed.
class PortRetryWindowsTest : public ::testing::Test {
protected:
  // The callbacks are matched by position, so their order must follow TSession's. They capture
  // this and may not outlive the fixture.
  TPortRetryWindows::TSession Session() {
    return {[this] { return forced_; }, [this] { forced_ = true; },
            [this](const TClientMessage& message) { messages_.push_back(message); },
            [this](bool toWindow) { routes_.push_back(toWindow); }};
  }
  bool Retry(int number) {
    // Starts as true, so a false result can only come from PortRetry writing to it.
    bool again = true;
    PortRetry(windows_, 3000, number, "Server has been stopped by System Administrator.", again);
    return again;
  }
  static bool Waiting() {
    // Qt returns a null pointer when no override cursor is set, hence the test before shape().
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }

  // Members are built in declaration order: the application must exist before progress_, which is
  // a widget.
  test::TAppFirst app_;
  TdlgClientProgress progress_;
  bool forced_ = false;
  std::vector<TClientMessage> messages_;
  std::vector<bool> routes_;  // where the progress routine was sent
  // Declared last because it takes progress_ and callbacks that write to the members above it.
  TPortRetryWindows windows_{progress_, Session()};
};

TEST_F(PortRetryWindowsTest, TheLockedWindowCountsTheRetriesAndItsAbortEndsTheSession) {
  EXPECT_TRUE(Retry(1));
  EXPECT_TRUE(Waiting()) << "the first five seconds show only the hourglass";
  EXPECT_FALSE(progress_.isVisible());

  EXPECT_TRUE(Retry(2));
  ASSERT_TRUE(progress_.isVisible());
  EXPECT_EQ(progress_.windowTitle(), "Server Locked");
  EXPECT_EQ(progress_.windowModality(), Qt::ApplicationModal);
  EXPECT_FALSE(Waiting()) << "the user may press Abort";
  EXPECT_EQ(progress_.LblTitle()->text(), "Server has been stopped by System Administrator.");
  // The bar's position is the retry number: retry 2 shows 2 of 40, retry 3 shows 3.
  EXPECT_EQ(progress_.Bar()->State().Position, 2);
  EXPECT_EQ(progress_.Bar()->State().MaxPosition, 40);
  EXPECT_EQ(progress_.Bar()->State().Caption, "Please Wait... Server Busy");
  EXPECT_TRUE(Retry(3));
  EXPECT_EQ(progress_.Bar()->State().Position, 3);
  test::SaveScreenshot(progress_, "client_server_locked");

  QTest::mouseClick(progress_.BtnCancel(), Qt::LeftButton);
  EXPECT_FALSE(Retry(4));
  EXPECT_FALSE(progress_.isVisible());
  EXPECT_EQ(progress_.windowModality(), Qt::NonModal);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "Server Not Responding");
  EXPECT_TRUE(forced_);
  // Two retries showed the window, yet progress was sent to it once. The false is the route being
  // handed back when the session ended.
  EXPECT_EQ(routes_, (std::vector<bool>{true, false}));
  // The port's last call after the session ended changes nothing.
  EXPECT_FALSE(Retry(-1));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(PortRetryWindowsTest, AnOperationsProgressComesBackWhenTheServerAnswers) {
  progress_.setWindowTitle("Export Products");
  progress_.show();
  TProgressArgs report;
  // 3 of 8 differs from the retry window's own numbers, so finding 3 after five retries proves
  // that the operation's report was restored.
  report.Position = 3;
  report.MaxPosition = 8;
  report.Title = "Writing";
  report.Caption = "Product 3";
  progress_.Progress(report);

  for (int retry = 1; retry <= 5; ++retry) EXPECT_TRUE(Retry(retry));
  EXPECT_EQ(progress_.windowTitle(), "Server Locked");
  EXPECT_FALSE(Retry(-1));
  EXPECT_FALSE(Waiting());
  ASSERT_TRUE(progress_.isVisible());
  EXPECT_EQ(progress_.windowTitle(), "Export Products");
  EXPECT_EQ(progress_.windowModality(), Qt::NonModal);
  EXPECT_EQ(progress_.LblTitle()->text(), "Writing");
  EXPECT_EQ(progress_.Bar()->State().Position, 3);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(forced_);
  // No false follows here, unlike after an abort: the window was already the operation's own
  // before the wait began.
  EXPECT_EQ(routes_, (std::vector<bool>{true})) << "the operation keeps reporting to the progress window";
}

// Only the first retry happens, so the window is not opened and the closing call has just the
// cursor to put back.
TEST_F(PortRetryWindowsTest, AWaitWithoutAWindowEndsWithTheCursorBack) {
  EXPECT_TRUE(Retry(1));
  EXPECT_TRUE(Waiting());
  EXPECT_FALSE(Retry(-1));
  EXPECT_FALSE(Waiting());
  EXPECT_FALSE(progress_.isVisible());
}

}  // namespace
}  // namespace rv
