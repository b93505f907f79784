// The change viewer's parts without a server: the progress bar (the
// filled part is the panel's width times the percentage / 100 rounded,
// percentages outside 0-100 held to them, and the painted pixels follow)
// and the summary's images, which a label must be able to load.
#include <gtest/gtest.h>

#include <QImage>

#include <QTextDocument>
#include <QUrl>
#include <regex>

#include "admin/admin_widgets/ChangeProgressPanel.h"
#include "admin/admin_widgets/ChangesViewerPage.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class ChangeViewerWidgetsTest : public ::testing::Test {
protected:
  test::TAppFirst app_;
};

TEST_F(ChangeViewerWidgetsTest, TheFilledPartIsTheRoundedShareOfTheWidth) {
  TChangeProgressPanel panel;
  ASSERT_EQ(panel.width(), 250);
  struct {
    int Percent;
    int Filled;
  } cases[] = {{0, 0}, {1, 3}, {33, 83}, {50, 125}, {99, 248}, {100, 250}, {-5, 0}, {140, 250}};
  for (const auto& c : cases) {
    panel.SetPercent(c.Percent);
    EXPECT_EQ(panel.FilledWidth(), c.Filled) << c.Percent;
  }
  panel.resize(250, 20);
  panel.SetPercent(40);
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 10), QColor(0xA0, 0xC0, 0xFF));
  EXPECT_EQ(image.pixelColor(99, 10), QColor(0xA0, 0xC0, 0xFF));
  EXPECT_EQ(image.pixelColor(100, 10), panel.palette().color(QPalette::Window));
}

TEST_F(ChangeViewerWidgetsTest, TheSummarysImagesLoadInARichTextDocument) {
  const QString html = ChangeSummaryRichText("<IMG src=\"idx:0\"> <B>Demo</B>: 2 changes<BR>");
  const std::string text = html.toStdString();
  std::smatch source;
  ASSERT_TRUE(std::regex_search(text, source, std::regex("src=\"([^\"]+)\""))) << text;
  QTextDocument document;
  document.setHtml(html);
  document.size();  // lays out, loading the image
  const QVariant image = document.resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(source[1].str())));
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(image.value<QImage>().width(), 16);
}

}  // namespace
}  // namespace rv
