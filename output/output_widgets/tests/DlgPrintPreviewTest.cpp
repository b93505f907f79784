/*
 * Checks the preview window's zoom list, paging and buttons on pages recorded in memory. MakePages
 * fills the page list and sets the callback through which the window fetches a page by its number
 * from 0; Prepare then gives the page count and the printer's resolution. The tests drive the
 * window by its widgets or by the methods behind them and read the state back.
 */
#include "output/output_widgets/DlgPrintPreview.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Recorded pages of a 600 pixels per inch printer: page n shows a bar n+1
// inches wide.
class PreviewWindow : public ::testing::Test {
protected:
  // Adds to the pages already there, and the bar widths start again: calls with 1 and then 2 leave
  // three pages with bars of 1, 1 and 2 inches.
  void MakePages(int count) {
    for (int n = 0; n < count; ++n) {
      TDevicePicture& page = pages.Add(600, 600, 4800, 6300);
      // The painter lives for one pass of the loop, so its drawing is finished before the next
      // page is added.
      QPainter painter(&page);
      painter.fillRect(0, 0, 4800, 6300, Qt::white);
      painter.fillRect(600, 600, 600 * (n + 1), 300, Qt::black);
    }
    // The callback reads pages through this fixture; pages is declared before window and so
    // outlives it.
    window.OnGetPage = [this](int n) -> const TDevicePicture& { return pages.Get(n); };
  }
  std::vector<std::string> ZoomItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < window.cbZoom->count(); ++i)
      items.push_back(window.cbZoom->itemData(i).toString().toStdString() + "=" +
                      window.cbZoom->itemText(i).toStdString());
    return items;
  }

  // Declared first because members are built in order and the window needs the application.
  test::TAppFirst app;
  TMetafileList pages;
  TdlgPrintPreview window;
};

TEST_F(PreviewWindow, ZoomListAtAHighResolution) {
  MakePages(2);
  // With this handler set the Excel button is expected to show, while the PDF button stays hidden.
  window.OnExcel = [] {};
  window.Prepare(2, 600, 600);
  // 96 / 600 = 0.16 shows the page at its true size on the screen. It is not one of the usual
  // steps, so the list gains it as a seventh item.
  EXPECT_DOUBLE_EQ(window.Zoom(), 0.16);
  EXPECT_EQ(ZoomItems(), (std::vector<std::string>{"0.16=16%", "0.25=25%", "0.5=50%", "0.75=75%", "1=100%",
                                                   "1.5=150%", "2=200%"}));
  EXPECT_EQ(window.cbZoom->currentIndex(), 0);
  // 4800 x 0.16 = 768 and 6300 x 0.16 = 1008, the 8 by 10.5 inch page at 96 pixels per inch.
  EXPECT_EQ(window.imgPreview->size(), QSize(768, 1008)) << "the page at its size on a 96 per inch screen";
  // isHidden() tells whether the button itself was hidden, which works although the window has not
  // been shown yet.
  EXPECT_FALSE(window.btnExcel->isHidden());
  EXPECT_TRUE(window.btnPDF->isHidden());
  window.SelectZoom(1);
  EXPECT_DOUBLE_EQ(window.Zoom(), 0.25);
  // A quarter of the page's pixels: 4800 / 4 = 1200 and 6300 / 4 = 1575.
  EXPECT_EQ(window.imgPreview->size(), QSize(1200, 1575));
  window.SelectZoom(0);
  window.resize(1000, 800);
  window.show();
  const QImage shot = test::SaveScreenshot(window, "print-preview");
  EXPECT_FALSE(shot.isNull());

  // 96 per inch is among the items: nothing is inserted.
  TdlgPrintPreview screen;
  // 96 / 96 = 1, which the list already holds as 100%, so six items remain.
  screen.Prepare(1, 96, 96);
  EXPECT_EQ(screen.cbZoom->count(), 6);
  EXPECT_EQ(screen.cbZoom->currentText().toStdString(), "100%");
  // 1 / 7.5 is 13.33...%, and the text keeps one decimal.
  EXPECT_EQ(ZoomItemText(1.0 / 7.5), "13.3%");
}

TEST_F(PreviewWindow, PagingAndTypedPages) {
  MakePages(1);
  window.Prepare(1, 600, 600);
  EXPECT_EQ(window.lblPageCount->text().toStdString(), "of 1");
  EXPECT_FALSE(window.btnNext->isEnabled());
  EXPECT_FALSE(window.btnBack->isEnabled());
  EXPECT_TRUE(window.btnExcel->isHidden()) << "no Excel handler, no Excel button";
  EXPECT_TRUE(window.btnCustomize->isHidden());

  MakePages(2);  // three pages now
  window.Prepare(3, 600, 600);
  QTest::mouseClick(window.btnNext, Qt::LeftButton);
  // CurrentPage counts from 0 and the field from 1, so the second page is 1 here and "2" in the
  // field.
  EXPECT_EQ(window.CurrentPage(), 1);
  EXPECT_EQ(window.edPageNum->text().toStdString(), "2");
  EXPECT_TRUE(window.btnBack->isEnabled());
  window.edPageNum->setText("99");
  window.TakeTypedPage();
  EXPECT_EQ(window.CurrentPage(), 2) << "a number past the count shows the last page";
  EXPECT_FALSE(window.btnNext->isEnabled());
  // Too low a number goes to the first page.
  window.edPageNum->setText("0");
  window.TakeTypedPage();
  EXPECT_EQ(window.CurrentPage(), 0);
  // An empty field leaves page 0 showing, and its number is written back.
  window.edPageNum->setText("");
  window.TakeTypedPage();
  EXPECT_EQ(window.CurrentPage(), 0);
  EXPECT_EQ(window.edPageNum->text().toStdString(), "1");
  // Only digits reach the field; Enter takes the number.
  window.show();
  window.edPageNum->setFocus();
  window.edPageNum->clear();
  // The "x" is dropped and "3" stays; Enter then moves to index 2.
  QTest::keyClicks(window.edPageNum, "x3");
  EXPECT_EQ(window.edPageNum->text().toStdString(), "3");
  QTest::keyClick(window.edPageNum, Qt::Key_Return);
  EXPECT_EQ(window.CurrentPage(), 2);
}

TEST_F(PreviewWindow, ButtonsCallBack) {
  MakePages(1);
  int printed = 0;
  // Counts the calls, so a click that printed twice would fail as well.
  window.OnPrint = [&] { ++printed; };
  window.Prepare(1, 300, 300);
  QTest::mouseClick(window.btnPrint, Qt::LeftButton);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(window.btnPrint->toolTip().toStdString(), "Print...");
  EXPECT_EQ(window.btnPrintSetup->toolTip().toStdString(), "Printer Setup...");
  EXPECT_EQ(window.windowTitle().toStdString(), "Print Preview");
}

}  // namespace
}  // namespace rv
