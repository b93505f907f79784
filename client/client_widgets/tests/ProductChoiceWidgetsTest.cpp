// The selection dialog, the find dialog and the side bar offscreen: what
// they show for their models, and a screenshot of each state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

void DemoProducts(TRVProductList& list, bool grouped) {
  const char* rows[][4] = {{"CH100", "", "Oak Chair", "Chairs"},   {"CH200", "BL", "Blue Chair", "Chairs"},
                           {"LA10", "", "Desk Lamp", "Lamps"},      {"LA20", "", "Floor Lamp", "Lamps"},
                           {"TB1", "", "Round Table", "Tables"}};
  int i = 0;
  for (auto& r : rows) {
    TRVProduct p(r[0], r[1], r[2]);
    p.Category = r[3];
    p.InList = i != 4;
    p.CostFOB = std::to_string(10 + i) + ".5";
    p.CostDomestic = std::to_string(12 + i) + ".675";
    p.CostInternal = "3.25";
    p.DecimalPlacesCurrency = 2;
    p.LastRevised = EncodeDate(2026, 11, 1 + i);
    if (i == 3) p.SetQuoteStatus(1);
    list.AddCopy(p);
    ++i;
  }
  if (grouped) list.SetSortOptions(TRVProductSortOptions::Of({psSortModel, psGroupCategory}));
}

class ProductChoiceWidgetsTest : public ::testing::Test {
protected:
  test::TAppFirst app;
};

TEST_F(ProductChoiceWidgetsTest, SelectionDialogGroupedAndWithCosts) {
  TRVProductList list;
  DemoProducts(list, true);
  TDlgSelectProducts dialog;
  TRVProduct current("LA10", "", "");
  dialog.Prepare(list, 0, false, &current);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Products to Print"));
  EXPECT_EQ(dialog.BtnOK()->text(), QStringLiteral("Print Selected Products"));
  QAbstractItemModel* model = dialog.View()->model();
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  EXPECT_FALSE(model->index(2, 0).data(Qt::CheckStateRole).isValid());  // nothing selectable
  EXPECT_TRUE(dialog.View()->isExpanded(model->index(1, 0)));
  dialog.ClickIndex(model->index(0, 0), false);
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  test::SaveScreenshot(dialog, "select_products_grouped");
  dialog.reject();

  TRVProductList flat;
  DemoProducts(flat, false);
  TDlgSelectProducts costs;
  costs.Prepare(flat, kPurposeCreateModify, false, nullptr);
  costs.Model().SetSlot(3, {'$', 2, 6});
  costs.Model().SetSlot(4, {'$', 2, 6});
  costs.show();
  ASSERT_EQ(costs.View()->model()->columnCount(), 4);
  EXPECT_EQ(costs.View()->model()->index(0, 2).data().toString(), QStringLiteral("$12.6750"));
  EXPECT_FALSE(costs.View()->model()->setData(costs.View()->model()->index(0, 1), "1-2", Qt::EditRole));
  test::SaveScreenshot(costs, "select_products_costs");
  EXPECT_THROW(costs.Prepare(flat, 14, false, nullptr), std::exception);
}

TEST_F(ProductChoiceWidgetsTest, FindDialogKeepsOpenWhenNothingIsFound) {
  TRVProductList list;
  DemoProducts(list, false);
  TDlgFindProduct dialog;
  dialog.Prepare(list, true, EncodeDate(2026, 12, 28));
  dialog.show();
  QTest::keyClicks(dialog.EditProductName(), "lamp");
  QTest::keyClick(dialog.EditProductName(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.FoundProducts().size(), 2u);
  dialog.Prepare(list, true, EncodeDate(2026, 12, 28));
  dialog.setResult(0);
  dialog.show();
  dialog.EditModelNum()->setText("ZZ");
  EXPECT_FALSE(dialog.Find());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.LblComments()->text().startsWith("NO PRODUCTS FOUND"));
  dialog.ChkAdvancedOptions()->setChecked(true);
  EXPECT_EQ(dialog.ComboCategory()->count(), 5);  // any, selected and three categories
  EXPECT_EQ(dialog.ComboStatus()->count(), 7);     // with created and uncreated
  test::SaveScreenshot(dialog, "find_product_advanced");
  // "Selected Status..." asks the check list; Cancel there puts the combo back.
  int askedMode = -1;
  bool answer = true;
  dialog.ChooseItems = [&](int mode, const std::vector<std::string>& items, std::vector<std::string>& selected) {
    askedMode = mode;
    EXPECT_EQ(items.front(), "Work In Progress");
    selected = {"Locked"};
    return answer;
  };
  dialog.EditModelNum()->clear();
  dialog.ComboStatus()->setCurrentIndex(1);
  emit dialog.ComboStatus()->activated(1);
  EXPECT_EQ(askedMode, 4);
  ASSERT_TRUE(dialog.Find());
  ASSERT_EQ(dialog.FoundProducts().size(), 1u);
  EXPECT_EQ(dialog.FoundProducts()[0].ModelNumber, "LA20");
  answer = false;
  emit dialog.ComboStatus()->activated(1);
  EXPECT_EQ(dialog.ComboStatus()->currentIndex(), 0);
}

TEST_F(ProductChoiceWidgetsTest, SideBarPagesPinningAndNotes) {
  {
    // The bar hides with its last page.
    TFrmFindResults lone(383);
    lone.SetFindResults({TRVProduct("CH100", "", "Oak Chair")});
    EXPECT_TRUE(lone.isVisible());
    lone.SetFindResults({});
    EXPECT_TRUE(lone.isHidden());
  }
  TFrmFindResults bar(383);
  bar.resize(383, 600);
  EXPECT_TRUE(bar.isHidden());
  bar.SetFindResults({TRVProduct("CH100", "", "Oak Chair"), TRVProduct("LA10", "", "Desk Lamp")});
  EXPECT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgFind));
  test::SaveScreenshot(bar, "sidebar_find");
  bar.SetReviewProducts({TRVProduct("CH100", "", "Oak Chair")}, 0);
  EXPECT_EQ(bar.BtnReviewContinue()->text(), QStringLiteral("Continue Printing"));
  bar.Pages()->setCurrentIndex(0);
  test::SaveScreenshot(bar, "sidebar_review");
  bar.SetMissingInfo({"Costs", "Costs|FOB Cost"});
  bar.Pages()->setCurrentIndex(bar.Pages()->indexOf(bar.Pages()->widget(1)));
  test::SaveScreenshot(bar, "sidebar_required_info");
  bar.SetFindResults({});
  EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgFind));
  int continued = -1;
  bar.OnContinueOutput = [&](int kind) { continued = kind; };
  bar.BtnReviewContinue()->click();
  EXPECT_EQ(continued, 0);

  // Notes: the server's time, or the local time when it cannot answer.
  bar.UserName = "ANNA";
  bar.ServerTime = [] { return EncodeDateTime(2026, 12, 28, 15, 30, 0, 0); };
  bar.LocalTime = [] { return EncodeDateTime(2026, 12, 28, 9, 5, 0, 0); };
  bar.SetNotes("Check the legs");
  bar.AddUserEntry();
  EXPECT_EQ(bar.Notes(), "Check the legs\nANNA on 12/28/2026 3:30 PM\n->");
  bar.ServerTime = []() -> TDateTime { throw std::runtime_error("no server"); };
  bar.AddUserEntry();
  EXPECT_NE(bar.Notes().find("ANNA on 12/28/2026 9:05 AM"), std::string::npos);
  for (int i = 0; i < bar.Pages()->count(); ++i)
    if (bar.Pages()->tabText(i) == "Notes") bar.Pages()->setCurrentIndex(i);
  bar.SetUnpinned(false);
  EXPECT_EQ(bar.width(), 383);
  test::SaveScreenshot(bar, "sidebar_notes");
  bar.SetUnpinned(true);
  EXPECT_EQ(bar.width(), TFrmFindResults::kCollapsedWidth);
  bar.SetUnpinned(false);
  bar.CancelReview();
  EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgReview));
  EXPECT_TRUE(bar.isVisible());

  // A second change report while one runs answers -2.
  int inner = 0;
  const int outer = bar.RunChangeReport([&] {
    EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgChanges));
    inner = bar.RunChangeReport([] { return 0; });
    bar.SetChangeCount(2);
    return 7;
  });
  EXPECT_EQ(outer, 7);
  EXPECT_EQ(inner, -2);
  for (int i = 0; i < bar.Pages()->count(); ++i)
    if (bar.Pages()->tabText(i) == "Changes") bar.Pages()->setCurrentIndex(i);
  test::SaveScreenshot(bar, "sidebar_changes");
}

}  // namespace
}  // namespace rv
