/*
 * Checks font substitution, the formatted label and the colour button by comparing sizes, parsed
 * lines and pixels of grabbed pictures. A caption set on the label is split into lines with their
 * own styles, and the label's size follows from the font of each line. The button is driven
 * through its raised, focused, pressed and disabled states in turn on one widget, so each step
 * starts from what the previous one left.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "core/widgets/BGRColor.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/FormattedLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// The tests build their widgets as locals, so asking for the application in SetUp is early enough.
class LabelButtonTest : public ::testing::Test {
protected:
  void SetUp() override { test::App(); }
};

TEST_F(LabelButtonTest, FontSubstitutionAndColours) {
  // The lookup ignores case, and different requested families can end at the same installed one.
  EXPECT_EQ(SubstituteFontFamily("arial"), "Liberation Sans");
  EXPECT_EQ(SubstituteFontFamily("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(SubstituteFontFamily("Tahoma"), "Liberation Sans");
  EXPECT_TRUE(FontFamilyAvailable("Arial"));
  // A family that is not known at all falls back as well, instead of being left to the platform's
  // choice.
  EXPECT_EQ(MakeFont("No Such Font 123", 9).family(), "Liberation Sans");
  EXPECT_EQ(ColorFromBGR(clDialogFace), QColor(236, 233, 216));
  EXPECT_EQ(ColorToBGR(QColor(236, 233, 216)), clDialogFace);
}

TEST_F(LabelButtonTest, LabelSizesToItsLines) {
  TFormattedLabel label;
  label.setFont(MakeFont("Arial", 9));
  EXPECT_EQ(label.font().pointSize(), 9);
  // The first line is bold at 12 points. The empty prefix of the second drops the bold but keeps
  // the size, so "plain" is measured at 12 points, not at the label's 9.
  label.SetCaption("<Bfs12>Heading<>plain");
  ASSERT_EQ(label.Lines().size(), 2u);
  const QFontMetrics heading(label.LineFont(label.Lines()[0]));
  const QFontMetrics plain(label.LineFont(label.Lines()[1]));
  EXPECT_TRUE(label.LineFont(label.Lines()[0]).bold());
  EXPECT_FALSE(label.LineFont(label.Lines()[1]).bold());
  EXPECT_EQ(label.LineFont(label.Lines()[1]).pointSize(), 12);
  // Heights add up over the lines, while the width is that of the widest line.
  EXPECT_EQ(label.height(), heading.height() + plain.height());
  EXPECT_EQ(label.width(), std::max(heading.horizontalAdvance("Heading"), plain.horizontalAdvance("plain")));

  label.SetCaption("one\r\ntwo");
  EXPECT_EQ(label.Lines().size(), 2u);
  EXPECT_EQ(label.Lines()[0].PointSize, 9);  // a new caption starts from the label's size
  label.SetCaption("<>");
  ASSERT_EQ(label.Lines().size(), 1u);
  EXPECT_GT(label.height(), 0);  // an empty line keeps its height
}

TEST_F(LabelButtonTest, BadSizeStillDrawsTheSameEveryTime) {
  TFormattedLabel label;
  // "fsxx" gives no usable size, so the first line stays at 9 points while its B still counts. The
  // caption set in between uses size 30, and equal pictures show that nothing of it is carried
  // over.
  label.SetCaption("<Bfsxx>Bold<fs14>big");
  const QImage first = label.grab().toImage();
  label.SetCaption("<fs30>other");
  label.SetCaption("<Bfsxx>Bold<fs14>big");
  EXPECT_EQ(label.grab().toImage(), first);
  EXPECT_EQ(label.Lines()[0].PointSize, 9);
}

TEST_F(LabelButtonTest, LineAlignmentWithinTheLabel) {
  TFormattedLabel label;
  label.setStyleSheet("background: white");
  // The wide first line fixes the label's width. The narrow "i" below it then has room to move,
  // and right alignment must put its ink in the right half only.
  label.SetCaption("<>WWWWWWWWWWWW<>i");
  label.SetAlignment(taRightJustify);
  const QImage image = label.grab().toImage();
  // Starts at the second line's top, so the W's do not count as ink.
  const int top = label.Layout().Tops[1];
  bool inkLeft = false, inkRight = false;
  for (int y = top; y < label.height(); ++y) {
    for (int x = 0; x < label.width() / 2; ++x) inkLeft |= qGray(image.pixel(x, y)) < 128;
    for (int x = label.width() / 2; x < label.width(); ++x) inkRight |= qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_FALSE(inkLeft);
  EXPECT_TRUE(inkRight);
}

TEST_F(LabelButtonTest, ColorButtonPaintsItsFace) {
  QWidget host;
  TColorButton button("OK", &host);
  button.setGeometry(0, 0, 75, 25);
  button.SetColor(QColor(200, 30, 30));
  host.show();
  QImage image = button.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(20, 5)), QColor(200, 30, 30));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));     // raised: light edge
  EXPECT_EQ(QColor(image.pixel(74, 24)), QColor(0x42, 0x42, 0x42));  // dark outer edge

  button.setFocus();
  // Showing the window and moving the focus post events, which have to be handled before the
  // picture can show the focused state.
  QApplication::processEvents();
  image = button.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));  // focused: black frame
  EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(Qt::black));  // dotted focus frame, even pixel
  EXPECT_EQ(QColor(image.pixel(5, 4)), QColor(200, 30, 30));

  button.setDown(true);
  image = button.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(0x84, 0x84, 0x84));  // sunken

  // The caption: dark while enabled, silver (never darker) while disabled.
  auto darkestCaptionPixel = [&button] {
    // The scanned area keeps clear of the edges and the focus frame, so on a white face only the
    // caption can be dark.
    const QImage face = button.grab().toImage();
    int darkest = 255;
    for (int y = 6; y < 19; ++y)
      for (int x = 10; x < 65; ++x) darkest = std::min(darkest, qGray(face.pixel(x, y)));
    return darkest;
  };
  // Undoes the pressed and focused states and makes the face white, which leaves the caption as
  // the only dark thing in the scanned area.
  button.setDown(false);
  button.clearFocus();
  button.SetColor(Qt::white);
  EXPECT_LT(darkestCaptionPixel(), 100);
  button.setEnabled(false);
  // Silver has a grey value of 192, which lies between the two bounds. The upper bound also proves
  // that a caption is drawn, since a bare white face would give 255.
  EXPECT_GE(darkestCaptionPixel(), 185);
  EXPECT_LT(darkestCaptionPixel(), 230);
  test::SaveScreenshot(button, "color_button_disabled");
}

}  // namespace
}  // namespace rv
