/*
 * Drives the grid in which a user arranges a report's columns and their groups. Each grid row
 * stands for one report column, and a group is a range of neighbouring rows with a common title.
 * The grid works directly on the report it is given by pointer, so the tests act through
 * selections, menus, drags, edits and clicks and then look at the report itself. Every test starts
 * from a fresh report, as the fixture is made anew each time.
 */
#include "output/output_widgets/ReportPrefGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/reports/RVCustomReports.h"

namespace rv {
namespace {

// Seven columns A-G; groups over C-D (rows 2-3) and F-G (rows 5-6).
class ReportPrefGridTest : public ::testing::Test, public test::TAppFirst {
protected:
  // Rows count from 0, so A, B and E are free and the rest belong to a group. The report is
  // complete before the grid gets it.
  void SetUp() override {
    for (const char* field : {"A", "B", "C", "D", "E", "F", "G"}) report_.AddColumn(field, "").Title = field;
    report_.AddGroup(2, 3, "CD");
    report_.AddGroup(5, 6, "FG");
    grid_.resize(400, 200);
    grid_.SetReport(&report_);
  }
  // Adds to the present selection without clearing it. Two calls can thus select cells in two
  // columns, and a test that wants a new selection must clear the old one first.
  void SelectGrp(int first, int last, int column = TReportPrefModel::colGrp) {
    grid_.selectionModel()->select(QItemSelection(grid_.model()->index(first, column),
                                                  grid_.model()->index(last, column)),
                                   QItemSelectionModel::Select);
  }
  // Qt promises no order for the selected indexes, so the rows are sorted before they are
  // compared; cells outside the Grp column are passed over.
  std::vector<int> SelectedGrpRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : grid_.selectionModel()->selectedIndexes())
      if (index.column() == TReportPrefModel::colGrp) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Declared ahead of the grid on purpose: members are destroyed in reverse order, so the grid
  // goes while the report it points to still exists.
  TRVCustomReport report_;
  TRVReportPrefGrid grid_;
};

// Asking for a menu can also change the selection. With rows 0 to 2 selected, a click on row 2
// selects the whole group, rows 2 and 3, and offers its deletion; a click on free row 0 leaves the
// selection alone and offers nothing. Creating a group takes at least two free rows selected in
// the Grp column only.
TEST_F(ReportPrefGridTest, RightClickMenusFollowTheSelection) {
  // The values serve as indexes into menus[] below, so both must keep the same order.
  enum TMenu { none, group, groupDelete, field };
  struct TCase {
    const char* what;
    int first, last;  // selected Grp rows
    bool alsoView;    // the selection reaches into View too
    int row, column;  // clicked
    TMenu menu;
    std::vector<int> selectedAfter;
  } const cases[] = {
      {"two free rows", 0, 1, false, 0, TReportPrefModel::colGrp, group, {0, 1}},
      {"one free row", 0, 0, false, 0, TReportPrefModel::colGrp, none, {0}},
      {"touching a group", 0, 2, false, 0, TReportPrefModel::colGrp, none, {0, 1, 2}},
      {"touching a group, on it", 0, 2, false, 2, TReportPrefModel::colGrp, groupDelete, {2, 3}},
      {"a grouped row", 6, 6, false, 6, TReportPrefModel::colGrp, groupDelete, {5, 6}},
      {"other columns too", 0, 1, true, 0, TReportPrefModel::colGrp, none, {0, 1}},
      {"the View column", 0, 1, false, 4, TReportPrefModel::colView, field, {0, 1}},
  };
  for (const TCase& c : cases) {
    grid_.clearSelection();
    SelectGrp(c.first, c.last);
    if (c.alsoView) SelectGrp(c.first, c.last, TReportPrefModel::colView);
    QMenu* const menus[] = {nullptr, grid_.GroupMenu, grid_.GroupDeleteMenu, grid_.FieldMenu};
    EXPECT_EQ(grid_.ContextMenuFor(c.row, c.column), menus[c.menu]) << c.what;
    EXPECT_EQ(SelectedGrpRows(), c.selectedAfter) << c.what;
  }
  EXPECT_EQ(grid_.GroupMenu->actions().front()->objectName(), "mCreateGroup");
  EXPECT_EQ(grid_.FieldMenu->actions().size(), 5);  // with the separator
}

TEST_F(ReportPrefGridTest, GroupMenusCreateAndDelete) {
  SelectGrp(0, 1);
  grid_.CreateGroup();
  ASSERT_EQ(report_.Groups.size(), 3u);
  EXPECT_EQ(report_.Groups[0].First, 0);
  // The new group takes its title from its first column, and it stands first in the list because
  // its rows lie above the other groups.
  EXPECT_EQ(report_.Groups[0].Title, "A");
  grid_.clearSelection();
  grid_.ContextMenuFor(3, TReportPrefModel::colGrp);  // selects C-D
  grid_.DeleteGroup();
  ASSERT_EQ(report_.Groups.size(), 2u);
  // The groups were A-B, C-D and F-G; removing the middle one moves F-G to index 1.
  EXPECT_EQ(report_.Groups[1].Title, "FG");
}

TEST_F(ReportPrefGridTest, DragLimitsStopAtNeighboursAndTheOtherEdge) {
  struct TCase {
    int startRow;
    // Both limits are rows that may still be chosen. Where no neighbouring group stands in the
    // way, the table's end is the limit: row 0 at the top, row 6 at the bottom.
    int low, high;
  } const cases[] = {
      {2, 0, 3},  // C-D's first edge: from the top down to its own last row
      {3, 2, 4},  // its last edge: from its first row to the row before F-G
      {5, 4, 6},  // F-G's first edge: from the row after C-D
      {6, 5, 6},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(grid_.BeginDrag(c.startRow)) << c.startRow;
    EXPECT_EQ(grid_.DragLimits(), std::make_pair(c.low, c.high)) << c.startRow;
    // Row -1 ends the drag without a target, so the groups stay as they were for the next case.
    grid_.EndDrag(-1);
  }
  EXPECT_FALSE(grid_.BeginDrag(0)) << "no group edge";
}

TEST_F(ReportPrefGridTest, DraggingAnEdgeMovesItOnlyInsideTheLimits) {
  // With no drag under way, the resize cursor appears only over a group's edge in the Grp column;
  // row 4 is free and the field name column has no edges.
  EXPECT_EQ(grid_.CursorOver(5, TReportPrefModel::colGrp), Qt::SizeVerCursor);
  EXPECT_EQ(grid_.CursorOver(4, TReportPrefModel::colGrp), Qt::ArrowCursor);
  EXPECT_EQ(grid_.CursorOver(5, TReportPrefModel::colFieldName), Qt::ArrowCursor);

  ASSERT_TRUE(grid_.BeginDrag(5));
  // During a drag the row alone decides. The limits from row 5 are 4 to 6, so row 3 is forbidden,
  // while row 4 is accepted even with the mouse over another column.
  EXPECT_EQ(grid_.CursorOver(3, TReportPrefModel::colGrp), Qt::ForbiddenCursor);
  EXPECT_EQ(grid_.CursorOver(4, TReportPrefModel::colFieldName), Qt::SizeVerCursor);
  // A target outside the limits is dropped, not moved to the nearest allowed row: the edge stays
  // at 5 and does not go to 4.
  grid_.EndDrag(3);
  EXPECT_EQ(report_.Groups[1].First, 5) << "above the limit: unchanged";
  EXPECT_FALSE(grid_.Dragging());

  ASSERT_TRUE(grid_.BeginDrag(5));
  grid_.EndDrag(4);
  EXPECT_EQ(report_.Groups[1].First, 4);

  // The first edge of C-D dragged below its last row would leave no row.
  ASSERT_TRUE(grid_.BeginDrag(2));
  grid_.EndDrag(4);
  EXPECT_EQ(report_.Groups[0].First, 2);
  EXPECT_LE(report_.Groups[0].First, report_.Groups[0].Last);
}

TEST_F(ReportPrefGridTest, DisabledFieldsShowInSilverAndHeadingsEditWhereAllowed) {
  SelectGrp(0, 0, TReportPrefModel::colView);
  // Works on the selected cells, here the View cell of row 0, so only column A is switched off.
  grid_.EnableSelected(false);
  const QColor silver(192, 192, 192);
  TReportPrefModel& model = grid_.Model();
  EXPECT_EQ(model.data(model.index(0, TReportPrefModel::colFieldName), Qt::ForegroundRole).value<QColor>(), silver);
  EXPECT_EQ(model.data(model.index(0, TReportPrefModel::colHeaderText), Qt::ForegroundRole).value<QColor>(), silver);
  // An invalid value leaves the colour to the view, so enabled rows keep the normal text colour.
  EXPECT_FALSE(model.data(model.index(1, TReportPrefModel::colFieldName), Qt::ForegroundRole).isValid());

  // Within a group only the first row shows and edits the heading, which is the group's title. Row
  // 3 shows nothing and refuses the edit, although column D has a title of its own; the ungrouped
  // row 4 edits its column's title.
  EXPECT_EQ(model.data(model.index(2, TReportPrefModel::colHeaderText), Qt::DisplayRole).toString(), "CD");
  EXPECT_EQ(model.data(model.index(3, TReportPrefModel::colHeaderText), Qt::DisplayRole).toString(), "");
  EXPECT_FALSE(model.setData(model.index(3, TReportPrefModel::colHeaderText), "x", Qt::EditRole));
  EXPECT_TRUE(model.setData(model.index(2, TReportPrefModel::colHeaderText), "Sizes", Qt::EditRole));
  EXPECT_EQ(report_.Groups[0].Title, "Sizes");
  EXPECT_TRUE(model.setData(model.index(4, TReportPrefModel::colHeaderText), "Colour", Qt::EditRole));
  EXPECT_EQ(report_.CustomColumns[4].Title, "Colour");
  EXPECT_FALSE(model.flags(model.index(4, TReportPrefModel::colFieldName)) & Qt::ItemIsEditable);
}

TEST_F(ReportPrefGridTest, ClicksAndRowMovesChangeTheReport) {
  grid_.show();
  // The click needs a laid out, visible grid, since the cell's position is taken from the
  // viewport.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  const QRect cell = grid_.visualRect(grid_.model()->index(1, TReportPrefModel::colView));
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_FALSE(report_.CustomColumns[1].Enabled);
  // Moving A from 0 to 4 makes the report's order B, C, D, E, A, F, G. The header must then go
  // back to its plain order, or the move would show twice: once in the data and once in the
  // header.
  grid_.verticalHeader()->moveSection(0, 4);  // as dragging the row header does
  EXPECT_EQ(report_.CustomColumns[4].FieldName, "A");
  EXPECT_EQ(grid_.verticalHeader()->visualIndex(0), 0) << "the header shows the report's order";
  test::SaveScreenshot(grid_, "report-pref-grid");
}

}  // namespace
}  // namespace rv
