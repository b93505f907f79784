/*
 * Pixel tests of the check mark view. The fixture fills in a mark's fields, builds a view of it on
 * a green parent, grabs the result as an image and compares single pixels as hex text. Points are
 * counted from the mark's own corner, except where the parent is grabbed and the mark's offset of
 * 10 is added. Tests also change the mark between grabs, so that a later image shows the same view
 * following its model.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "sheets/sheets_widgets/RvcDrawView.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

// Colours as #rrggbb, so that a failure says which.
std::string Hex(const QColor& c) { return c.name().toStdString(); }

// A check mark shown on a coloured parent, its value set as the sheet would.
class CheckMarkViewTest : public ::testing::Test {
protected:
  // Green differs from the white fill and the black pen, so a pixel of the parent cannot pass for
  // one of the mark's.
  void SetUp() override {
    parent.setAutoFillBackground(true);
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(colours);
    parent.resize(200, 200);
  }
  TRvcDrawView& Show(int size, int pen, int border, bool transparent, bool on) {
    mark.Left = 10, mark.Top = 10, mark.Width = size, mark.Height = size;
    mark.PenWidth = pen;
    mark.BorderWidth = border;
    mark.Transparent = transparent;
    mark.Color = clWhite;
    mark.SetTurnedOn(on);
    // The new view is built before the old one is destroyed, and a reference returned by an
    // earlier call is dead from here on.
    view = std::make_unique<TRvcDrawView>(mark, &parent);
    parent.show();
    return *view;
  }
  QImage Grab() { return view->grab().toImage(); }

  // The order of these members matters. The application must exist before any widget, and the view
  // goes first at the end, taking itself off the parent, which would otherwise delete it a second
  // time.
  test::TSheetAppFirst app;
  QWidget parent;
  TRvcDraw mark;
  std::unique_ptr<TRvcDrawView> view;
};

TEST_F(CheckMarkViewTest, CrossRunsCornerToCornerInsideTheInset) {
  struct Case {
    int Size, Pen, Border;
  };
  for (const Case c : {Case{25, 2, 1}, Case{25, 3, 1}, Case{40, 1, 0}, Case{17, 4, 2}}) {
    Show(c.Size, c.Pen, c.Border, false, true);
    const QImage image = Grab();
    // Half the pen's width, rounded up, less one, plus the border. Size 17 with pen 4 and border 2
    // gives 2 - 1 + 2 = 3, so r and b are 14.
    const int i = (c.Pen + 1) / 2 - 1 + c.Border;
    const int r = c.Size - i, b = c.Size - i;
    // One stroke holds the points with x equal to y, the other those where x + y is Size - 1. For
    // 25/2/1 the inset is 1, and (1, 23) and (22, 2) both add up to 24.
    const QColor black(Qt::black);
    SCOPED_TRACE(testing::Message() << c.Size << "/" << c.Pen << "/" << c.Border);
    // A line's last pixel is left out, as the platform draws lines.
    for (const QPoint at : {QPoint(i, i), QPoint(r - 2, b - 2), QPoint(i, b - 1), QPoint(r - 2, i + 1),
                            QPoint(c.Size / 2, c.Size / 2), QPoint(i + 3, i + 3), QPoint(r - 4, i + 3)})
      EXPECT_EQ(Hex(image.pixelColor(at)), Hex(black)) << at.x() << "," << at.y();
    // Midway along an edge there is only the background.
    EXPECT_EQ(Hex(image.pixelColor(c.Size / 2, i)), Hex(QColor(Qt::white)));
  }
}

TEST_F(CheckMarkViewTest, StrikeLineAndRingStayInsideTheControl) {
  mark.CheckType = ctStrikethrough;
  // The comma runs Show before Grab, so the image comes from a view built after CheckType was set.
  QImage image = (Show(25, 2, 1, false, true), Grab());
  EXPECT_EQ(Hex(image.pixelColor(12, 12)), Hex(QColor(Qt::black)));
  EXPECT_EQ(Hex(image.pixelColor(12, 5)), Hex(QColor(Qt::white)));
  mark.CheckType = ctCircle;
  image = (Show(25, 1, 1, false, true), Grab());
  EXPECT_EQ(Hex(image.pixelColor(12, 1)), Hex(QColor(Qt::black))) << "the ring's top";
  EXPECT_EQ(Hex(image.pixelColor(12, 12)), Hex(QColor(Qt::white))) << "a clear brush";
}

TEST_F(CheckMarkViewTest, TransparentMarkLeavesTheBackgroundBehindIt) {
  Show(25, 2, 1, true, true);
  const QImage page = parent.grab().toImage();
  // On row 2 the strokes pass near x = 2 and x = 22, so x = 12 lies clear between them.
  EXPECT_EQ(Hex(page.pixelColor(10 + 12, 10 + 2)), Hex(QColor(0, 128, 0))) << "the parent shows through";
  EXPECT_EQ(Hex(page.pixelColor(10 + 12, 10 + 12)), Hex(QColor(Qt::black)));
  mark.Transparent = false;
  view->update();
  EXPECT_EQ(Hex(parent.grab().toImage().pixelColor(10 + 12, 10 + 2)), Hex(QColor(Qt::white)));
}

TEST_F(CheckMarkViewTest, PenColourFollowsTheCompareStateOfATransparentMark) {
  struct Case {
    const char* Value;
    const char* Default;
    bool Required;
    std::uint8_t State;
    QColor Pen;
  };
  const Case cases[] = {
      {"", "", true, rcsRequiredMissing, QColor(255, 0, 0)},
      {"T", "T", false, rcsDefault, test::Bgr(kDefaultPenColor)},
      {"T", "", false, rcsValue, QColor(Qt::black)},
  };
  Show(25, 2, 0, true, true);
  for (const Case& c : cases) {
    mark.RVLink().Required = c.Required;
    test::SetValues(mark.RVLink(), c.Value, "", c.Default);
    ASSERT_EQ(mark.RVLink().CompareState(), c.State);
    // Turned on after the state is checked, so that a cross runs through the sampled centre even
    // in the case with an empty value.
    mark.SetTurnedOn(true);
    EXPECT_EQ(Hex(Grab().pixelColor(12, 12)), Hex(c.Pen)) << int(c.State);
  }
  // A required empty transparent mark is framed in red.
  mark.RVLink().Required = true;
  test::SetValues(mark.RVLink(), "", "", "");
  // The middle of the top row is far from both strokes, so red here can only be the frame.
  EXPECT_EQ(Hex(Grab().pixelColor(12, 0)), Hex(QColor(255, 0, 0)));
}

TEST_F(CheckMarkViewTest, HoveringPreviewsAnOffMarkInGreyAndWidensAnOnMark) {
  TRvcDrawView& shown = Show(25, 1, 1, false, false);
  EXPECT_EQ(Hex(Grab().pixelColor(12, 12)), Hex(QColor(Qt::white)));
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(&shown, &enter);
  EXPECT_TRUE(mark.MouseOver);
  EXPECT_EQ(Hex(Grab().pixelColor(12, 12)), Hex(test::Bgr(clGray)));
  mark.SetTurnedOn(true);
  EXPECT_EQ(Hex(Grab().pixelColor(12, 12)), Hex(QColor(Qt::black)));
  // With a pen of 1 the pixel right of the centre is normally background, as the check after the
  // leave event shows.
  EXPECT_EQ(Hex(Grab().pixelColor(13, 12)), Hex(QColor(Qt::black))) << "one pixel wider while hovered";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&shown, &leave);
  EXPECT_FALSE(mark.MouseOver);
  EXPECT_EQ(Hex(Grab().pixelColor(13, 12)), Hex(QColor(Qt::white)));
  mark.HotTrack = false;
  mark.SetTurnedOn(false);
  QApplication::sendEvent(&shown, &enter);
  EXPECT_EQ(Hex(Grab().pixelColor(12, 12)), Hex(QColor(Qt::white))) << "no preview without hot-tracking";
}

TEST_F(CheckMarkViewTest, ClickAsksForTheOppositeValueUnlessLocked) {
  TRvcDrawView& shown = Show(25, 2, 1, false, true);
  std::vector<std::string> asked;
  int lockedClicks = 0;
  mark.OnChangeData = [&](TRvcDraw*, const std::string&, int, const std::string& v) { asked.push_back(v); };
  mark.OnLockedClick = [&](TRvcDraw*) { ++lockedClicks; };
  QTest::mouseClick(&shown, Qt::LeftButton, {}, QPoint(5, 5));
  mark.SetLocked(true);
  QTest::mouseClick(&shown, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(asked, std::vector<std::string>{"~"});
  EXPECT_EQ(lockedClicks, 1);
  // Halfway down the left edge no stroke passes, so this reads the background, which is now the
  // locked grey in place of the white set by Show.
  EXPECT_EQ(Hex(Grab().pixelColor(1, 12)), Hex(test::Bgr(kLockedGrey)));
}

}  // namespace
}  // namespace rv
