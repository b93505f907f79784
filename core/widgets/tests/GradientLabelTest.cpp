// The title bar's gradient, probed pixel by pixel in its picture, and where
// its layout puts the caption.
#include <gtest/gtest.h>

#include <QImage>

#include "core/widgets/BGRColor.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Colours are BGR: the low byte is red and the high byte blue, so kStart 0xD66F1B means red 0x1B,
// green 0x6F, blue 0xD6.
constexpr std::uint32_t kStart = 0xD66F1B, kEnd = 0xFFC0A0;

// The label covers only part of a solid red parent, so whatever the label leaves unpainted shows
// as pure red.
class GradientLabelTest : public ::testing::Test {
protected:
  void SetUp() override {
    parent_.resize(300, 80);
    parent_.setAutoFillBackground(true);
    QPalette pal = parent_.palette();
    pal.setColor(QPalette::Window, Qt::red);
    parent_.setPalette(pal);
    label_.setGeometry(0, 0, 250, 40);
    label_.setFont(MakeFont("Arial", 10));
    label_.SetColor(kStart);
    label_.SetColorEnd(kEnd);
    label_.SetFontColor(0xFFFFFF);
    parent_.show();
  }
  // The first row in which some pixel is not the gradient's: the caption's top.
  static int FirstTextRow(const QImage& picture, int width) {
    // Rows are scanned from the top and each pixel is compared with the colour the formula gives
    // for its column. The width passed in must be the label's own, since the formula divides by
    // it. The result is -1 when the picture holds nothing but the gradient.
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < width; ++x)
        if (picture.pixelColor(x, y) != ColorFromBGR(GradientColumnColor(kStart, kEnd, x, width))) return y;
    return -1;
  }

  // Stays ahead of the widgets: members are built in order of declaration, and a QWidget needs the
  // application to exist.
  test::TAppFirst app_;
  QWidget parent_;
  // A child of parent_ but also a member, so it must be declared after it. It is then destroyed
  // first and leaves the parent, which would otherwise try to delete it.
  TNorvGradientLabel label_{&parent_};
};

TEST_F(GradientLabelTest, ColumnsFollowTheFormulaAndEveryRowIsTheSame) {
  // Worked by hand: t = 249 / 250; red 0x1B->0xA0, green 0x6F->0xC0, blue 0xD6->0xFF.
  struct {
    int X;
    QColor Want;
  } const columns[] = {
      {0, QColor(0x1B, 0x6F, 0xD6)},
      {125, QColor(94, 152, 234)},   // t = 0.5: 93.5, 151.5, 234.5 rounded half to even
      {249, QColor(159, 192, 255)},  // 159.468, 191.676, 254.836
  };
  label_.SetCaption("Server Tasks");  // drawn at the top, clear of the rows probed
  const QImage picture = test::SaveScreenshot(label_, "gradient_label");
  for (const auto& column : columns) {
    EXPECT_EQ(picture.pixelColor(column.X, 39), column.Want) << column.X;
    EXPECT_EQ(picture.pixelColor(column.X, 30), column.Want) << column.X;
  }
  EXPECT_EQ(GradientColumnColor(kStart, kEnd, 0, 250), kStart);
  EXPECT_EQ(GradientColumnColor(0x000000, 0xFFFFFF, 1, 2), 0x808080u);  // 127.5 -> 128
  EXPECT_EQ(GradientColumnColor(0x000000, 0x030303, 1, 2), 0x020202u);  // 1.5 -> 2
  EXPECT_EQ(GradientColumnColor(0x000000, 0x050505, 1, 2), 0x020202u);  // 2.5 -> 2
}

TEST_F(GradientLabelTest, ATransparentLabelPaintsOnlyItsText) {
  label_.SetTransparent(true);
  label_.SetCaption("Title");
  // Grabs the parent rather than the label, so that the background behind the label is in the
  // picture too.
  const QImage picture = parent_.grab().toImage();
  // Both points lie inside the label, which is 250 by 40, but below the caption at its top.
  EXPECT_EQ(picture.pixelColor(200, 35), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(0, 39), QColor(Qt::red));
  bool text = false;
  for (int x = 0; x < 60 && !text; ++x)
    for (int y = 0; y < 20 && !text; ++y) text = picture.pixelColor(x, y) != QColor(Qt::red);
  EXPECT_TRUE(text);
}

TEST_F(GradientLabelTest, TheLayoutMovesTheCaptionDown) {
  label_.SetCaption("Server Tasks");
  // The expected tops come from the height measured with the label's own flags. A height of 15,
  // say, would give 0, (40 - 15) / 2 = 12 and 25.
  const int height = QFontMetrics(label_.font()).boundingRect(label_.rect(), label_.TextFlags(), "Server Tasks").height();
  struct {
    TTextLayout Layout;
    int Top;  // the text area's top
  } const cases[] = {{tlTop, 0}, {tlCenter, (40 - height) / 2}, {tlBottom, 40 - height}};
  // Taken from the tlTop case, which therefore has to come first in the list. Glyphs start a
  // little below the top of their text area, and subtracting this row cancels that offset.
  int topRow = -1;
  for (const auto& c : cases) {
    label_.SetLayout(c.Layout);
    EXPECT_EQ(label_.TextArea().top(), c.Top) << int(c.Layout);
    const int row = FirstTextRow(label_.grab().toImage(), 250);
    // Stops here when no caption was found, as -1 would make the row difference below meaningless.
    ASSERT_GE(row, 0) << int(c.Layout);
    if (c.Layout == tlTop) topRow = row;
    EXPECT_EQ(row - topRow, c.Top) << int(c.Layout);
    if (c.Layout == tlBottom) test::SaveScreenshot(label_, "gradient_label_bottom");
  }
}

}  // namespace
}  // namespace rv
