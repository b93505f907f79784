/*
 * Exercises DrawHTMLText by painting into an in-memory page and searching it for pixels that are
 * no longer white. Measure asks for a size, Draw wipes the page and paints on it, and the FirstInk
 * helpers scan the shared image_ for the topmost or leftmost ink. An ink position therefore
 * belongs to the latest Draw, so a test that compares two drawings has to keep the first result
 * before it draws again.
 */
#include "output/reports/HtmlTextDraw.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <string>

#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// A white page of the 600-dpi virtual device with a 10-point font.
class HtmlTextDraw : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Qt needs a QGuiApplication before text can be painted and allows one per process, so an
    // instance made elsewhere is reused. The arguments are static because Qt keeps referring to
    // argc and argv for as long as the application lives.
    if (QGuiApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "HtmlTextDrawTest";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);
    }
  }

  HtmlTextDraw() : image_(1200, 900, QImage::Format_RGB32) {
    // Point sizes are resolved against the image's resolution: 23622 dots per metre times 0.0254
    // gives 600 dpi, so the 10-point font comes to about 83 pixels. Without these two calls the
    // text would be laid out at screen size.
    image_.setDotsPerMeterX(23622);  // 600 dpi
    image_.setDotsPerMeterY(23622);
    image_.fill(Qt::white);
  }

  // Draws into a fresh page and answers the size DrawHTMLText reported.
  THtmlTextSize Draw(const QRect& rect, const std::string& text, unsigned char vert, unsigned char horz) {
    image_.fill(Qt::white);
    QPainter painter(&image_);
    QFont font("Arial");
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    return DrawHTMLText(painter, rect, text, true, vert, horz);
  }

  // Passes false where Draw passes true and does not wipe the page, so ink from an earlier Draw is
  // still there afterwards.
  THtmlTextSize Measure(const QRect& rect, const std::string& text) {
    QPainter painter(&image_);
    QFont font("Arial");
    font.setPointSize(10);
    painter.setFont(font);
    return DrawHTMLText(painter, rect, text, false, htVertTop, htHorzLeft);
  }

  // First row / column holding a non-white pixel; -1 for a blank page.
  int FirstInkRow() const {
    // Rows form the outer loop, so the first hit is the topmost ink; FirstInkColumn swaps the
    // loops to get the leftmost.
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x)
        if (image_.pixel(x, y) != qRgb(255, 255, 255)) return y;
    return -1;
  }
  int FirstInkColumn() const {
    for (int x = 0; x < image_.width(); ++x)
      for (int y = 0; y < image_.height(); ++y)
        if (image_.pixel(x, y) != qRgb(255, 255, 255)) return x;
    return -1;
  }

  QImage image_;
};

TEST_F(HtmlTextDraw, CentredTextMovesDownByHalfTheFreeHeight) {
  const THtmlTextSize line = Measure(QRect(0, 0, 1000, 100), "Total");
  ASSERT_GT(line.Height, 0);
  // Three line heights leave two of them free, so centring must move the text down by exactly one
  // line and bottom alignment by two.
  const QRect rect(100, 100, 1000, 3 * line.Height);

  const THtmlTextSize top = Draw(rect, "Total", htVertTop, htHorzLeft);
  // Both positions are kept now because the next Draw wipes the page they were read from.
  const int topRow = FirstInkRow();
  const int leftColumn = FirstInkColumn();
  ASSERT_GE(topRow, rect.top());
  EXPECT_EQ(top.Height, line.Height);

  const THtmlTextSize centred = Draw(rect, "Total", htVertCenter, htHorzCenter);
  EXPECT_EQ(centred.Height, line.Height);  // one line's height, not the rectangle's
  EXPECT_EQ(FirstInkRow() - topRow, (rect.height() - line.Height) / 2);
  // Centring shifts the text by half of the free width, so a shift above 300 holds as long as the
  // word is narrower than about 400 pixels.
  EXPECT_GT(FirstInkColumn(), leftColumn + 300);  // centred in a 1000-pixel rectangle

  Draw(rect, "Total", htVertBottom, htHorzRight);
  EXPECT_EQ(FirstInkRow() - topRow, rect.height() - line.Height);
}

TEST_F(HtmlTextDraw, MeasuresWrappedLinesAndClipsToTheRectangle) {
  const THtmlTextSize one = Measure(QRect(0, 0, 2000, 100), "word");
  // The width takes one word and 2 spare pixels, so no two words share a line and three lines
  // result. The height check allows a rounding loss of one pixel a line.
  const THtmlTextSize wrapped = Measure(QRect(0, 0, one.Width + 2, 100), "word word word");
  EXPECT_GE(wrapped.Height, 3 * one.Height - 3);
  EXPECT_LE(wrapped.Width, one.Width + 2);

  // Text taller than its rectangle never paints below it.
  const QRect rect(0, 0, one.Width + 2, one.Height);
  Draw(rect, "word word word", htVertTop, htHorzLeft);
  // QRect::bottom() is the last row inside the rectangle, so the scan starts one below it, where
  // the second and third lines would appear if clipping failed.
  for (int y = rect.bottom() + 1; y < image_.height(); ++y)
    for (int x = 0; x < image_.width(); ++x) ASSERT_EQ(image_.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// Plain texts take a shorter way than mark-up; both must lay out alike, or
// rows would change height with a tag that changes nothing.
TEST_F(HtmlTextDraw, PlainTextLaysOutAsMarkupDoes) {
  struct TCase {
    const char* text;
    int width;
  };
  // The cases cover a short text, one that has to wrap, a word without a break that is wider than
  // its rectangle, a narrow number, and bytes above 0x7F, which both ways must decode alike.
  for (const TCase& c : {TCase{"word", 2000}, TCase{"Carton of 24 pieces, blue and red", 400},
                         TCase{"Averyveryveryverylongwordwithoutanyblank", 300}, TCase{"12.50", 90},
                         TCase{"Caf\xE9 cr\xE8me", 2000}}) {
    SCOPED_TRACE(c.text);
    const QRect rect(0, 0, c.width, 2000);
    const THtmlTextSize plain = Measure(rect, c.text);
    const THtmlTextSize markup = Measure(rect, std::string("<span>") + c.text + "</span>");
    EXPECT_EQ(plain.Height, markup.Height);
    EXPECT_NEAR(plain.Width, markup.Width, 1);
    for (unsigned char horz : {htHorzLeft, htHorzRight, htHorzCenter}) {
      Draw(QRect(0, 0, 1000, 300), c.text, htVertCenter, horz);
      // A copy is needed because the next Draw repaints image_. The lambda below repeats the
      // search of FirstInkRow on that copy, since the helper reads image_ alone.
      const QImage first = image_.copy();
      Draw(QRect(0, 0, 1000, 300), std::string("<span>") + c.text + "</span>", htVertCenter, horz);
      EXPECT_EQ(FirstInkRow(), [&] {
        for (int y = 0; y < first.height(); ++y)
          for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) != qRgb(255, 255, 255)) return y;
        return -1;
      }()) << "alignment " << int(horz);
    }
  }
}

TEST_F(HtmlTextDraw, ReadsNoFileTheMarkupNames) {
  test::TempFolder folder("rvhtmlimg");
  const std::string png = folder.path() + "/black.png";
  // The picture really exists and is solid black, so if the markup could load it the page would
  // show ink. A missing file would leave the page blank either way and prove nothing.
  QImage black(200, 200, QImage::Format_RGB32);
  black.fill(Qt::black);
  ASSERT_TRUE(black.save(QString::fromStdString(png)));

  const QRect rect(0, 0, 1000, 800);
  const std::string cases[] = {
      "<img src=\"file://" + png + "\">",
      "<img src=\"" + png + "\">",
      "<img src=\"file:///etc/hostname\">",
      "<link rel=\"stylesheet\" href=\"file://" + png + "\">",
  };
  for (const std::string& text : cases) {
    Draw(rect, text, htVertTop, htHorzLeft);
    EXPECT_EQ(FirstInkRow(), -1) << text;
  }
}

}  // namespace
}  // namespace rv
