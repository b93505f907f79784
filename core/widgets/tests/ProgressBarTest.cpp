/*
 * Checks the progress bar by feeding it updates and probing pixels of the grabbed widget. An
 * update changes the state, shows or hides the busy clock and runs the event pump once. The clock
 * takes space at the left, so positions are worked out from BarArea rather than from the widget's
 * width. A replaced pump lets one test see which event flags are passed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

#include "core/widgets/BusyAnimation.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class ProgressBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    bar.resize(300, 20);
    bar.show();
  }
  QImage Shot() { return bar.grab().toImage(); }
  QColor At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
  // Whether any pixel of the column range inside the frame is dark (text).
  bool HasInk(const QImage& image, int fromX, int toX) {
    // For a height of 20 this covers rows 2 to 15, which leaves out the frame and the blue sub
    // strip at the bottom, dark enough to pass for text.
    for (int y = 2; y < image.height() - 4; ++y)
      for (int x = fromX; x < toX; ++x)
        if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
  }

  // Declared before the bar, because the application has to exist when the widget is built.
  test::TAppFirst app;
  TNorvProgressBar bar;
};

TEST_F(ProgressBarTest, StartsInactiveWithTheGivenColours) {
  TNorvProgressBar fresh;
  EXPECT_EQ(fresh.size(), QSize(100, 20));
  EXPECT_FALSE(fresh.Activated());
  EXPECT_EQ(fresh.State().Position, -1);
  EXPECT_EQ(fresh.GradientStart(), QColor(133, 174, 255));
  EXPECT_EQ(fresh.GradientEnd(), QColor(239, 243, 255));
  EXPECT_EQ(fresh.SubProgressColor(), QColor(Qt::blue));
  EXPECT_TRUE(fresh.ShowBusyAnim());
  // The picture is of the fixture's bar, 300 by 20, which has had no update either.
  const QImage image = Shot();
  EXPECT_EQ(At(image, 150, 10), QColor(Qt::white));
  EXPECT_EQ(At(image, 0, 10), QColor(116, 116, 114));    // sunken frame: dark left and top
  EXPECT_EQ(At(image, 150, 0), QColor(116, 116, 114));
  EXPECT_EQ(At(image, 299, 10), QColor(253, 254, 252));  // light right and bottom
  EXPECT_EQ(At(image, 150, 19), QColor(253, 254, 252));
}

TEST_F(ProgressBarTest, MainBarSubStripAndText) {
  // Main progress 1 of 2 and sub-progress 1 of 4, so the two ends fall at half and at a quarter of
  // the area.
  bar.UpdateProgress(1, 2, psStart, "Exporting", "Sheet 1", 1, 4);
  EXPECT_TRUE(bar.Animation()->isVisible());
  const QRect area = bar.BarArea();
  EXPECT_EQ(area.left(), TBusyAnimation::kSize + 1);
  const QImage image = Shot();
  EXPECT_EQ(At(image, area.left(), 1), QColor(133, 174, 255));  // gradient starts at the area's edge
  const int half = area.left() + area.width() / 2;
  // Probing 3 pixels on either side of the expected end leaves room for rounding.
  EXPECT_NE(At(image, half - 3, 1), QColor(Qt::white));
  EXPECT_EQ(At(image, half + 3, 1), QColor(Qt::white));
  const int quarter = area.left() + area.width() / 4;
  // The sub strip: the 3 bottom rows, the lowest under the frame.
  EXPECT_EQ(At(image, quarter - 3, 17), QColor(Qt::blue));
  EXPECT_EQ(At(image, quarter - 3, 18), QColor(Qt::blue));
  EXPECT_NE(At(image, quarter - 3, 16), QColor(Qt::blue));
  EXPECT_NE(At(image, quarter + 3, 17), QColor(Qt::blue));
  // Leaving out 40 pixels at each end shows that the text reaches the middle part of the bar.
  EXPECT_TRUE(HasInk(image, area.left() + 40, area.right() - 40));
  EXPECT_EQ(bar.State().DisplayText(), "Exporting - Sheet 1");
  test::SaveScreenshot(bar, "progress_bar");
}

TEST_F(ProgressBarTest, PositionZeroShowsOnlyTheText) {
  bar.UpdateProgress(0, 10, psUpdate, "Counting products", "");
  const QImage image = Shot();
  const QRect area = bar.BarArea();
  // Position 0 of 10 counts as active but has no width, so the gradient's first columns stay
  // white.
  EXPECT_EQ(At(image, area.left() + 1, 2), QColor(Qt::white));
  EXPECT_TRUE(HasInk(image, area.left(), area.right()));
}

TEST_F(ProgressBarTest, SwitchedOffDrawsNothingAndHidesTheClock) {
  bar.UpdateProgress(5, 10, psUpdate, "Working", "");
  ASSERT_TRUE(bar.Animation()->isVisible());
  // Neither pair is valid now, which switches the bar off.
  bar.UpdateProgress(-1, 0, psUpdate, "", "", -1, 0);
  EXPECT_FALSE(bar.Activated());
  EXPECT_FALSE(bar.Animation()->isVisible());
  const QImage image = Shot();
  // An assertion rather than an expectation, so that one wrong picture does not report thousands
  // of pixels.
  for (int x = 1; x < 299; ++x)
    for (int y = 1; y < 19; ++y) ASSERT_EQ(At(image, x, y), QColor(Qt::white)) << x << "," << y;
}

TEST_F(ProgressBarTest, WithoutTheClockTheBarUsesTheWholeWidth) {
  bar.SetShowBusyAnim(false);
  bar.UpdateProgress(1, 1, psUpdate, "", "");
  EXPECT_FALSE(bar.Animation()->isVisible());
  EXPECT_EQ(bar.BarArea().left(), 0);
  const QImage image = Shot();
  EXPECT_EQ(At(image, 1, 5), QColor(133, 174, 255));
  // Red is 133 + 106 * 298 / 300 = 238.29, so 238. Green is 174 + 69 * 298 / 300 = 242.54, so 243.
  EXPECT_EQ(At(image, 298, 5), QColor(238, 243, 255));  // column 298 of 300
}

TEST_F(ProgressBarTest, KeepsTheWindowAliveButNotTheUsersInput) {
  std::vector<QEventLoop::ProcessEventsFlags> calls;
  // Takes the place of the real event processing and only records the flags of each call.
  bar.SetEventPump([&calls](QEventLoop::ProcessEventsFlags flags) { calls.push_back(flags); });
  bar.UpdateProgress(1, 3, psUpdate, "Step", "");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].testFlag(QEventLoop::ExcludeUserInputEvents));

  TNorvProgressBar plain;
  bool ran = false;
  // The timer can fire only while events are processed, so ran turns true only if UpdateProgress
  // does that itself.
  QTimer::singleShot(0, [&ran] { ran = true; });
  plain.UpdateProgress(1, 3, psUpdate, "Step", "");  // pending work of the window runs
  EXPECT_TRUE(ran);
}

TEST_F(ProgressBarTest, BusyClockTurns) {
  EXPECT_NE(TBusyAnimation::FrameImage(0), TBusyAnimation::FrameImage(3));
  // The frame number wraps around, so counting past the last frame starts the turn again.
  EXPECT_EQ(TBusyAnimation::FrameImage(1), TBusyAnimation::FrameImage(1 + TBusyAnimation::kFrameCount));
  bar.UpdateProgress(1, 1, psStart, "", "");
  const int before = bar.Animation()->Frame();
  // Three frame times give the timer enough slack to have ticked at least once.
  QTest::qWait(3 * TBusyAnimation::kFrameMs);
  EXPECT_NE(bar.Animation()->Frame(), before);
  // psEnd stops the clock although position 1 of 1 would still be valid.
  bar.UpdateProgress(1, 1, psEnd, "", "");
  EXPECT_FALSE(bar.Animation()->Active());
}

}  // namespace
}  // namespace rv
