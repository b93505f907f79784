// The rights grid offscreen: where the mark pictures land, the sheet
// caption split and struck out for an obsolete sheet, the width the sheet
// column takes, and a grid in view mode that nothing can change.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "admin/admin_widgets/RightsGrid.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class RightsGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid_.resize(420, 200);
    std::vector<TRightsRow> rows(4);
    rows[0] = {{true, false, false}, kDefaultRightsText};
    rows[1] = {{true, true, false}, "Master|RVMaster"};
    rows[2] = {{false, true, true}, "OBSOLETE ACME :  Kitchen Quote Deluxe|Kitchen"};
    rows[3] = {{true, false, false}, "ACME :  Bath Quote Deluxe|Bath"};
    grid_.SetRows(rows);
    grid_.show();
    QCoreApplication::processEvents();
  }

  QImage Picture() { return grid_.viewport()->grab().toImage(); }
  QRect Cell(int row, int column) { return grid_.visualRect(grid_.model()->index(row, column)); }
  // The longest run of pixels on line y between x0 and x1 whose colour
  // passes match.
  static int LongestRun(const QImage& image, int y, int x0, int x1, const std::function<bool(QColor)>& match) {
    int best = 0, run = 0;
    for (int x = x0; x < x1; ++x) {
      run = match(image.pixelColor(x, y)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  }
  static bool Inked(QColor c) { return c.red() + c.green() + c.blue() < 400; }

  test::TAppFirst app_;
  TRightsGrid grid_;
};

TEST_F(RightsGridTest, MarkPicturesSitFivePixelsLeftAndAboveTheCentre) {
  const QImage image = Picture();
  for (const auto& [row, column, marked] : {std::tuple{1, 0, true}, {1, 1, false}, {3, 2, true}, {3, 0, false}}) {
    const QRect cell = Cell(row, column);
    const QPoint corner = cell.topLeft() + QPoint(cell.width() / 2 - 5, cell.height() / 2 - 5);
    const QImage expected = RightsPicture(marked).toImage();
    for (int y = 0; y < kRightsPictureSize; ++y)
      for (int x = 0; x < kRightsPictureSize; ++x)
        ASSERT_EQ(image.pixelColor(corner + QPoint(x, y)), expected.pixelColor(x, y))
            << "row " << row << " column " << column << " at " << x << "," << y;
    // Just outside the picture the cell is plain.
    EXPECT_EQ(image.pixelColor(corner - QPoint(1, 1)), QColor(Qt::white));
  }
  // The two pictures differ, so a probe tells a mark from none.
  EXPECT_NE(RightsPicture(true).toImage(), RightsPicture(false).toImage());
}

TEST_F(RightsGridTest, AnObsoleteSheetIsStruckOutAndItsCompanyBlue) {
  const QImage image = test::SaveScreenshot(*grid_.viewport(), "rights-grid");
  const auto strike = [&](int row) {
    const QRect cell = Cell(row, 3);
    int best = 0;
    for (int y = cell.top() + 2; y < cell.bottom(); ++y)
      best = std::max(best, LongestRun(image, y, cell.left() + 2, cell.right(), Inked));
    return best;
  };
  // Across the obsolete caption's middle runs one line longer than any
  // letter; the same caption without the prefix has none.
  EXPECT_GT(strike(3), 60);
  EXPECT_LT(strike(4), 20);
  // The prefix is not drawn: both captions start at the same place.
  const auto firstInk = [&](int row) {
    const QRect cell = Cell(row, 3);
    for (int x = cell.left(); x < cell.right(); ++x)
      for (int y = cell.top(); y < cell.bottom(); ++y)
        if (Inked(image.pixelColor(x, y))) return x - cell.left();
    return -1;
  };
  EXPECT_LE(std::abs(firstInk(3) - firstInk(4)), 1);
  EXPECT_GE(firstInk(4), 2);
  // Company blue, the name after the colon black.
  const QRect bath = Cell(4, 3);
  bool blue = false, black = false;
  for (int y = bath.top(); y < bath.bottom(); ++y)
    for (int x = bath.left(); x < bath.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      blue |= c.blue() > 200 && c.red() < 60 && c.green() < 60;
      black |= c.blue() < 60 && c.red() < 60 && c.green() < 60;
    }
  EXPECT_TRUE(blue);
  EXPECT_TRUE(black);
}

TEST_F(RightsGridTest, TheSheetColumnTakesTheRestOnEveryResize) {
  for (const int width : {420, 300, 640}) {
    grid_.resize(width, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid_.columnWidth(3), grid_.viewport()->width() - 3 * 48 - 4) << width;
    EXPECT_EQ(grid_.columnWidth(0), 48);
    EXPECT_EQ(grid_.rowHeight(2), 18);
  }
}

TEST_F(RightsGridTest, OnlyAnEditableGridChanges) {
  const QPoint bathView = Cell(4, 0).center();
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, bathView);
  EXPECT_TRUE(grid_.Marked(0, 4));
  EXPECT_TRUE(grid_.selectedItems().isEmpty());
  grid_.ApplyMenuItem(TRightsMenuItem::AllThree, false);
  EXPECT_TRUE(grid_.Marked(0, 1));

  grid_.SetEditable(true);
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, bathView);
  EXPECT_FALSE(grid_.Marked(0, 4));
  // Headings and the sheet column never toggle.
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, Cell(0, 0).center());
  EXPECT_EQ(grid_.item(0, 0)->text(), "View");
  grid_.SetRightCell(3, 2, true);
  EXPECT_EQ(grid_.item(2, 3)->text(), "Master|RVMaster");

  // Check All > View marks the column from the default row down, then
  // Clear All > Selected clears the selected mark cells.
  grid_.clearSelection();
  grid_.setRangeSelected(QTableWidgetSelectionRange(2, 0, 3, 3), true);
  QMenu* checkAll = grid_.RightsMenu()->actions().at(0)->menu();
  QMenu* clearAll = grid_.RightsMenu()->actions().at(1)->menu();
  ASSERT_EQ(checkAll->actions().size(), 5);
  EXPECT_EQ(checkAll->actions().at(2)->text(), "Change Pics");
  checkAll->actions().at(0)->trigger();
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(grid_.Marked(0, row)) << row;
  clearAll->actions().at(3)->trigger();
  const std::vector<TRightsRow> rows = grid_.Rows();
  EXPECT_EQ(rows[0].Marks, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(rows[1].Marks, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(rows[2].Marks, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(rows[3].Marks, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(rows[3].FileName(), "Bath");
}

}  // namespace
}  // namespace rv
