// The change-report list on the side bar's Changes page: sheets with their
// changes, one "X" column per group, the preferred group by header click.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTabWidget>
#include <QTest>

#include "client/client_widgets/ChangeReportListBox.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// The order of the calls sets the columns: the text is column 0, Pricing column 1 and Packaging
// column 2. The tests below address columns by these numbers, so a new group belongs at the end.
TChangeReportDefinitions TwoGroups() {
  TChangeReportDefinitions definitions;
  definitions.FindOrAddGroup("Pricing").Masks = {"M.Price*"};
  definitions.FindOrAddGroup("Packaging").Masks = {"M.Case*"};
  return definitions;
}

// Company and name make up the text expected in the sheet's row, while the file name is what the
// selection check compares.
TRVQuoteInfo Sheet(const char* file, const char* company, const char* name) {
  TRVQuoteInfo info;
  info.FileName = file;
  info.Company = company;
  info.Name = name;
  return info;
}

TRVProduct Product(const char* model, const char* dash, const char* name, std::uint8_t productStatus = 0) {
  TRVProduct p(model, dash, name);
  p.SetProductStatus(productStatus);
  return p;
}

// Two sheets, two groups: what the Changes page shows after a run.
void Fill(TChangeReportListBox& list) {
  // The groups are set before the changes that name them. Each semicolon-ended name below must
  // match one in TwoGroups, as the test expects an X in just those columns.
  list.SetDefinitions(TwoGroups());
  const TRVQuoteInfo north = Sheet("North", "NORTH", "Garden Centres"), south = Sheet("South", "SOUTH", "Hardware");
  list.AddChange(north, Product("CH100", "", "Oak Chair"), nullptr, "Pricing;");
  list.AddChange(north, Product("CH200", "BL", "Blue Chair", 1), nullptr, "Pricing;Packaging;");
  list.AddChange(north, Product("LA10", "", "Desk Lamp", 2), nullptr, "Packaging;");
  list.AddChange(south, Product("TB1", "", "Round Table"), nullptr, "Packaging;");
}

class ChangeReportListBoxTest : public ::testing::Test {
protected:
  // Qt needs its application object before the first widget. As a fixture member it exists before
  // a test body runs and outlives the widgets made there.
  test::TAppFirst app;
};

TEST_F(ChangeReportListBoxTest, SheetsChangesAndGroupColumns) {
  TChangeReportListBox list;
  list.resize(360, 300);
  int changed = 0;
  // Set before Fill so that it hears each AddChange: three for North and one for South give the 4
  // expected below.
  list.OnChanged = [&](TChangeReportListBox&) { ++changed; };
  Fill(list);
  EXPECT_EQ(changed, 4);
  QAbstractItemModel& model = *list.model();
  ASSERT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pricing"));
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex north = model.index(0, 0);
  // Three of the four changes went to North, so both counts read 3.
  EXPECT_EQ(north.data().toString(), QStringLiteral("(3/3) NORTH :  Garden Centres"));
  EXPECT_EQ(model.index(0, 1).data().toString(), QString());  // the sheet's text spans the group columns
  EXPECT_EQ(north.data(Qt::BackgroundRole).value<QColor>(), ColorFromBGR(0xC0DCC0));
  ASSERT_EQ(model.rowCount(north), 3);
  // Reads the model anew at each call, so the same lambda shows the order before and after a
  // header click.
  const auto cell = [&](int row, int column) { return model.index(row, column, north).data().toString(); };
  EXPECT_EQ(cell(0, 0), QStringLiteral("CH100 - Oak Chair"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("CH200 (BL) - Blue Chair"));
  // CH200 was added under both groups, LA10 only under Packaging. The bar in the next check tells
  // which of the two cells is the empty one.
  EXPECT_EQ(cell(1, 1) + cell(1, 2), QStringLiteral("XX"));
  EXPECT_EQ(cell(2, 1) + "|" + cell(2, 2), QStringLiteral("|X"));
  // The row's colour goes with the product status: CH200 was made with status 1, LA10 with status
  // 2.
  EXPECT_EQ(model.index(1, 0, north).data(Qt::BackgroundRole).value<QColor>(), ColorFromBGR(0xE0E0FF));
  EXPECT_EQ(model.index(2, 0, north).data(Qt::BackgroundRole).value<QColor>(), ColorFromBGR(0xFFE0E0));
  EXPECT_EQ(list.columnWidth(1), TChangeReportListBox::kGroupColumnWidth);
  // The text column takes what the two fixed group columns leave. The viewport's width counts, not
  // the list's 360, because the frame is no room for columns.
  EXPECT_EQ(list.columnWidth(0), list.viewport()->width() - 2 * TChangeReportListBox::kGroupColumnWidth);

  // Packaging first, then by model; the text column's header clears it.
  list.ClickHeader(2);
  // CH200 and LA10 have an X under Packaging and move up, in model order between themselves. CH100
  // has none and falls behind them.
  EXPECT_EQ(cell(0, 0), QStringLiteral("CH200 (BL) - Blue Chair"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("LA10 - Desk Lamp"));
  list.ClickHeader(0);
  EXPECT_EQ(cell(0, 0), QStringLiteral("CH100 - Oak Chair"));

  TRVProduct selected;
  list.OnProductSelected = [&](TChangeReportListBox&, const TRVQuoteInfo& info, const TRVProduct& product) {
    EXPECT_EQ(info.FileName, "North");
    selected = product;
  };
  // The last header click restored the model order CH100, CH200, LA10, so row 2 is LA10. Setting
  // the current index in code is enough to raise the event.
  list.setCurrentIndex(model.index(2, 0, north));
  EXPECT_EQ(selected.ModelNumber, "LA10");
  list.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ChangeReportListBoxTest, TheSideBarShowsTheChangesPageWhileARunFillsIt) {
  TFrmFindResults bar(383);
  bar.resize(383, 420);
  // The run is passed in as a callback that fills the bar's own list, and its return value comes
  // back as the result.
  const int result = bar.RunChangeReport([&] {
    Fill(*bar.ChangeList());
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgChanges));
  for (int i = 0; i < bar.Pages()->count(); ++i)
    if (bar.Pages()->tabText(i) == "Changes") bar.Pages()->setCurrentIndex(i);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  bar.ChangeList()->Refresh();
  test::SaveScreenshot(bar, "sidebar_change_report");
  // A new run starts from an empty list.
  bar.RunChangeReport([&] {
    // Checked inside the callback, so the rows of the first run must be gone before the second one
    // starts its work.
    EXPECT_EQ(bar.ChangeList()->model()->rowCount(), 0);
    return 0;
  });
}

}  // namespace
}  // namespace rv
