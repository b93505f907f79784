/*
 * Checks that StretchGridColumn gives one column the width the others leave, so that the columns
 * together are two pixels narrower than the viewport. The fixture shows a view of three columns,
 * each 60 wide, and Total adds up the header's sections after a call. An empty model covers the
 * view without columns.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "core/widgets/GridColumns.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class GridColumnsTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    for (int c = 0; c < 3; ++c) view.horizontalHeader()->resizeSection(c, 60);
  }
  int Total() const {
    int total = 0;
    for (int c = 0; c < 3; ++c) total += view.horizontalHeader()->sectionSize(c);
    return total;
  }
  test::TAppFirst app;
  QStandardItemModel model{4, 3};
  QTableView view;
};

TEST_F(GridColumnsTest, ColumnsFillTheClientWidthLessTwo) {
  struct Case {
    int Column;
    int Stretched;  // the column that takes the rest
  };
  // Columns 3 and -1 do not exist in this model, and column 0 is stretched in their place.
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{3, 0}, Case{-1, 0}}) {
    // The previous case left one column wide, so the widths are reset before each call.
    for (int col = 0; col < 3; ++col) view.horizontalHeader()->resizeSection(col, 60);
    StretchGridColumn(view, c.Column);
    EXPECT_EQ(Total(), view.viewport()->width() - 2) << c.Column;
    for (int col = 0; col < 3; ++col) {
      if (col == c.Stretched) continue;
      EXPECT_EQ(view.horizontalHeader()->sectionSize(col), 60) << c.Column;
    }
  }
  // Narrowing works as well as widening.
  view.horizontalHeader()->resizeSection(2, 500);
  // Column 2 alone is now wider than the whole view, so it has to shrink to reach the same total.
  StretchGridColumn(view, 2);
  EXPECT_EQ(Total(), view.viewport()->width() - 2);
}

TEST_F(GridColumnsTest, ViewWithoutColumnsIsLeftAlone) {
  QStandardItemModel empty;
  view.setModel(&empty);
  StretchGridColumn(view, 0);
  EXPECT_EQ(view.horizontalHeader()->count(), 0);
}

}  // namespace
}  // namespace rv
