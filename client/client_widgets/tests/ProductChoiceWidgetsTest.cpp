// The selection dialog, the find dialog and the side bar offscreen: what
// they show for their models, and a screenshot of each state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Five products in three categories, with values derived from the row number: row 0 costs 10.5 FOB
// and 12.675 domestic and was revised on 1 November, row 4 costs 14.5 and 16.675 and dates from
// the 5th. Many tests rely on these rows and their order.
void DemoProducts(TRVProductList& list, bool grouped) {
  const char* rows[][4] = {{"CH100", "", "Oak Chair", "Chairs"},   {"CH200", "BL", "Blue Chair", "Chairs"},
                           {"LA10", "", "Desk Lamp", "Lamps"},      {"LA20", "", "Floor Lamp", "Lamps"},
                           {"TB1", "", "Round Table", "Tables"}};
  int i = 0;
  for (auto& r : rows) {
    TRVProduct p(r[0], r[1], r[2]);
    p.Category = r[3];
    // Row 4, the Round Table, is not in the list. It is the only product of Tables, so that whole
    // group has nothing to select.
    p.InList = i != 4;
    p.CostFOB = std::to_string(10 + i) + ".5";
    p.CostDomestic = std::to_string(12 + i) + ".675";
    p.CostInternal = "3.25";
    p.DecimalPlacesCurrency = 2;
    p.LastRevised = EncodeDate(2026, 11, 1 + i);
    // Gives LA20 the status that the dialogs call Locked.
    if (i == 3) p.SetQuoteStatus(1);
    list.AddCopy(p);
    ++i;
  }
  // Grouped lists have one top row for each category: Chairs, Lamps, Tables. Otherwise the
  // products themselves are the rows.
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
  // The model number and dash code are enough to point out the current product.
  TRVProduct current("LA10", "", "");
  dialog.Prepare(list, 0, false, &current);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Products to Print"));
  EXPECT_EQ(dialog.BtnOK()->text(), QStringLiteral("Print Selected Products"));
  QAbstractItemModel* model = dialog.View()->model();
  ASSERT_EQ(model->rowCount(), 3);
  // The current product LA10 starts out checked and LA20 does not, so their group Lamps is half
  // checked and already open.
  EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  EXPECT_FALSE(model->index(2, 0).data(Qt::CheckStateRole).isValid());  // nothing selectable
  EXPECT_TRUE(dialog.View()->isExpanded(model->index(1, 0)));
  // A click on a group's row checks the products in it, here both chairs.
  dialog.ClickIndex(model->index(0, 0), false);
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  test::SaveScreenshot(dialog, "select_products_grouped");
  dialog.reject();

  TRVProductList flat;
  DemoProducts(flat, false);
  TDlgSelectProducts costs;
  // This purpose adds cost columns, which gives four columns in all.
  costs.Prepare(flat, kPurposeCreateModify, false, nullptr);
  costs.Model().SetSlot(3, {'$', 2, 6});
  costs.Model().SetSlot(4, {'$', 2, 6});
  costs.show();
  ASSERT_EQ(costs.View()->model()->columnCount(), 4);
  // Row 0's domestic cost of 12.675, shown with the slot's dollar sign and four decimals.
  EXPECT_EQ(costs.View()->model()->index(0, 2).data().toString(), QStringLiteral("$12.6750"));
  // Text that is not a number is refused, so setData answers false.
  EXPECT_FALSE(costs.View()->model()->setData(costs.View()->model()->index(0, 1), "1-2", Qt::EditRole));
  test::SaveScreenshot(costs, "select_products_costs");
  // 14 is not a purpose that the dialog accepts, and Prepare throws instead of opening with a
  // wrong title.
  EXPECT_THROW(costs.Prepare(flat, 14, false, nullptr), std::exception);
}

class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> messages;
  // 1 is not mrYes, so unless a test changes it a question is answered with a refusal.
  int answer = 1;
  int Message(const TMessageDlgOptions& options) override {
    messages.push_back(options);
    return answer;
  }
};

TEST_F(ProductChoiceWidgetsTest, SelectionDialogGuardsLockedCostsAndFindsInList) {
  TRVProductList list;
  DemoProducts(list, false);
  // Snapshot hands out pointers to the list's own products, so changes through this reference
  // reach the dialog as long as they are made before Prepare. The list is not grouped, so the
  // index is the row in DemoProducts.
  TRVProduct& locked = *list.Snapshot()[3];  // LA20
  locked.LastAuthor = "BOB";
  locked.LastRevised = EncodeDateTime(2026, 11, 4, 12, 0, 0, 0);
  TRVProduct& quoted = *list.Snapshot()[0];  // CH100
  // A status other than LA20's, so that the two rows must show different pictures.
  quoted.SetQuoteStatus(2);
  TRecordingPrompts prompts;
  TDlgSelectProducts dialog;
  dialog.SetPrompts(&prompts);
  dialog.Prepare(list, kPurposeCreateModify, false, nullptr);
  dialog.show();
  QAbstractItemModel* model = dialog.View()->model();
  // Looked up by model number, so the test does not depend on how the dialog orders its rows.
  const int lockedRow = dialog.Model().FindRow("LA20", "");
  const int quotedRow = dialog.Model().FindRow("CH100", "");
  const int plainRow = dialog.Model().FindRow("LA10", "");
  EXPECT_TRUE(model->index(lockedRow, 0).data(Qt::DecorationRole).canConvert<QPixmap>());
  EXPECT_TRUE(model->index(quotedRow, 0).data(Qt::DecorationRole).canConvert<QPixmap>());
  // QPixmap has no equality of its own, so the pictures are compared as images.
  EXPECT_NE(model->index(lockedRow, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
            model->index(quotedRow, 0).data(Qt::DecorationRole).value<QPixmap>().toImage());
  EXPECT_FALSE(model->index(plainRow, 0).data(Qt::DecorationRole).isValid());
  test::SaveScreenshot(dialog, "select_products_status_images");

  // A key in a locked product's cost cell is dropped with the warning.
  const QString before = model->index(lockedRow, 1).data(Qt::EditRole).toString();
  // A key sent to the view acts on its current cell, so the locked cost has to be made current
  // first.
  dialog.View()->setCurrentIndex(model->index(lockedRow, 1));
  QTest::keyClick(dialog.View(), Qt::Key_5);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].Caption, "Cost Editing Prohibited");
  // rfind with position 0 tests for a prefix. The formatted date that follows is left out of the
  // comparison.
  EXPECT_EQ(prompts.messages[0].Msg.rfind("<Bfs8>LA20 : Floor Lamp<><fs9>was set to Locked status by BOB on ", 0), 0u)
      << prompts.messages[0].Msg;
  EXPECT_NE(prompts.messages[0].Msg.find("<fs8><>You cannot modify costs for products with Locked status"),
            std::string::npos);
  EXPECT_EQ(model->index(lockedRow, 1).data(Qt::EditRole).toString(), before);
  QTest::keyClick(dialog.View(), Qt::Key_Tab);  // Tab moves on without a warning
  EXPECT_EQ(prompts.messages.size(), 1u);
  // A selectable product's cost takes the key.
  dialog.View()->setCurrentIndex(model->index(plainRow, 1));
  QTest::keyClick(dialog.View(), Qt::Key_5);
  EXPECT_EQ(prompts.messages.size(), 1u);
  // Gives up the edit that the key has just started.
  dialog.reject();

  // "Find a Product in List" opens the first found product's group.
  TRVProductList grouped;
  DemoProducts(grouped, true);
  TDlgSelectProducts select;
  select.Prepare(grouped, 0, false, nullptr);
  select.show();
  int searched = -1;
  // The first answer is written in lower case and must still be matched to LA20. The second lies
  // in another group, so opening Lamps shows that the first one counts.
  std::vector<TRVProduct> answer = {TRVProduct("la20", "", "Floor Lamp"), TRVProduct("CH100", "", "Oak Chair")};
  // Captures answer by reference: clearing it later turns the same callback into a search that
  // finds nothing.
  select.FindProducts = [&](const TRVProductList& products, std::vector<TRVProduct>& found) {
    searched = products.Count();
    found = answer;
    return !found.empty();
  };
  const QModelIndex lamps = select.View()->model()->index(1, 0);
  EXPECT_FALSE(select.View()->isExpanded(lamps));
  ASSERT_TRUE(select.FindProductInList());
  // All five products are searched, including the Round Table, which cannot be selected.
  EXPECT_EQ(searched, 5);
  EXPECT_TRUE(select.View()->isExpanded(lamps));
  answer.clear();
  EXPECT_FALSE(select.FindProductInList());
}

TEST_F(ProductChoiceWidgetsTest, FindDialogKeepsOpenWhenNothingIsFound) {
  TRVProductList list;
  DemoProducts(list, false);
  TDlgFindProduct dialog;
  dialog.Prepare(list, true, EncodeDate(2026, 12, 28));
  dialog.show();
  QTest::keyClicks(dialog.EditProductName(), "lamp");
  // Return in an edit field starts the search. "lamp" finds Desk Lamp and Floor Lamp, so case does
  // not matter, and a hit closes the dialog as accepted.
  QTest::keyClick(dialog.EditProductName(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.FoundProducts().size(), 2u);
  dialog.Prepare(list, true, EncodeDate(2026, 12, 28));
  // Clears the accepted result of the first search before the dialog is used again.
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
  // Takes the place of the check list: it picks Locked and returns answer, which is captured by
  // reference so that the test can switch from OK to Cancel.
  dialog.ChooseItems = [&](int mode, const std::vector<std::string>& items, std::vector<std::string>& selected) {
    askedMode = mode;
    EXPECT_EQ(items.front(), "Work In Progress");
    selected = {"Locked"};
    return answer;
  };
  dialog.EditModelNum()->clear();
  dialog.ComboStatus()->setCurrentIndex(1);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand.
  emit dialog.ComboStatus()->activated(1);
  EXPECT_EQ(askedMode, 4);
  ASSERT_TRUE(dialog.Find());
  // LA20 is the only product whose status was set, so it alone matches Locked.
  ASSERT_EQ(dialog.FoundProducts().size(), 1u);
  EXPECT_EQ(dialog.FoundProducts()[0].ModelNumber, "LA20");
  // The callback still fills in Locked, but false means cancelled, and the combo has to go back to
  // its first entry.
  answer = false;
  emit dialog.ComboStatus()->activated(1);
  EXPECT_EQ(dialog.ComboStatus()->currentIndex(), 0);
}

TEST_F(ProductChoiceWidgetsTest, SideBarPagesPinningAndNotes) {
  // Counts the widgets of the whole application. The inner block destroys its bar, so a higher
  // count afterwards would mean that a page taken off the tabs was left behind.
  const auto widgetsBefore = QApplication::allWidgets().size();
  {
    // The bar hides with its last page.
    TFrmFindResults lone(383);
    lone.SetFindResults({TRVProduct("CH100", "", "Oak Chair")});
    EXPECT_TRUE(lone.isVisible());
    lone.SetFindResults({});
    EXPECT_TRUE(lone.isHidden());
  }
  // Pages whose tabs are not showing go with the bar.
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
  TFrmFindResults bar(383);
  bar.resize(383, 600);
  EXPECT_TRUE(bar.isHidden());
  bar.SetFindResults({TRVProduct("CH100", "", "Oak Chair"), TRVProduct("LA10", "", "Desk Lamp")});
  EXPECT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgFind));
  test::SaveScreenshot(bar, "sidebar_find");
  // The review tree shows what its review handler marks.
  bar.ReviewTree()->Model().OnReviewProducts = [](TRVProductList& list) {
    // Marks each product so that it stays on the review list; the finished review in the next test
    // is made by setting 0 instead.
    for (const auto& p : list.Snapshot()) p->ReviewState = 1 << 2;
  };
  TRVProduct reviewed("CH100", "", "Oak Chair");
  reviewed.LastRevised = EncodeDate(2026, 12, 1);
  // The second argument is the kind of output waiting for the review. Kind 0 gives the button its
  // printing text and is handed back to OnContinueOutput below.
  bar.SetReviewProducts({reviewed}, 0);
  EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgReview));
  EXPECT_EQ(bar.BtnReviewContinue()->text(), QStringLiteral("Continue Printing"));
  bar.Pages()->setCurrentIndex(0);
  test::SaveScreenshot(bar, "sidebar_review");
  // An entry is either a page name alone or a page and a field separated by a bar.
  bar.SetMissingInfo({"Costs", "Costs|FOB Cost"});
  bar.Pages()->setCurrentIndex(bar.Pages()->indexOf(bar.Pages()->widget(1)));
  test::SaveScreenshot(bar, "sidebar_required_info");
  // Only the find page goes; the bar stays because other pages are still on it.
  bar.SetFindResults({});
  EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgFind));
  // Starts at -1 because 0 is a valid kind, so the 0 expected below proves that the callback ran.
  int continued = -1;
  bar.OnContinueOutput = [&](int kind) { continued = kind; };
  bar.BtnReviewContinue()->click();
  EXPECT_EQ(continued, 0);

  // Notes: the server's time, or the local time when it cannot answer, in
  // the date format the client shows dates in.
  bar.UserName = "ANNA";
  // The two clocks differ, 15:30 and 09:05, so the note's text tells which one was used.
  bar.ServerTime = [] { return EncodeDateTime(2026, 12, 28, 15, 30, 0, 0); };
  bar.LocalTime = [] { return EncodeDateTime(2026, 12, 28, 9, 5, 0, 0); };
  bar.SetNotes("Check the legs");
  bar.AddUserEntry();
  // The entry goes on a new line after the existing notes and ends with an arrow line for the
  // user's text.
  EXPECT_EQ(bar.Notes(), "Check the legs\nANNA on 28-Dec-26 15:30:00\n->");
  bar.ServerTime = []() -> TDateTime { throw std::runtime_error("no server"); };
  bar.AddUserEntry();
  EXPECT_NE(bar.Notes().find("ANNA on 28-Dec-26 09:05:00"), std::string::npos);
  // A tab's index depends on which pages are showing, so the page is found by its title.
  for (int i = 0; i < bar.Pages()->count(); ++i)
    if (bar.Pages()->tabText(i) == "Notes") bar.Pages()->setCurrentIndex(i);
  bar.SetUnpinned(false);
  EXPECT_EQ(bar.width(), 383);
  test::SaveScreenshot(bar, "sidebar_notes");
  // Unpinned, the bar shrinks to its collapsed width; pinned, it has the width it was built with.
  bar.SetUnpinned(true);
  EXPECT_EQ(bar.width(), TFrmFindResults::kCollapsedWidth);
  bar.SetUnpinned(false);
  // Takes away the review page only. The bar stays visible because of the pages that remain.
  bar.CancelReview();
  EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgReview));
  EXPECT_TRUE(bar.isVisible());

  // A second change report while one runs answers -2.
  int inner = 0;
  const int outer = bar.RunChangeReport([&] {
    EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgChanges));
    // The outer report is still running, so this one is turned away and its function's 0 is not
    // what comes back. The outer call returns its own function's 7.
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

TEST_F(ProductChoiceWidgetsTest, SideBarFinishedReviewAndDeletedNotes) {
  TFrmFindResults bar(383);
  // Captured by reference in the handler, so clearing it makes the second SetReviewProducts find
  // nothing left to review.
  bool marked = true;
  bar.ReviewTree()->Model().OnReviewProducts = [&](TRVProductList& list) {
    for (const auto& p : list.Snapshot()) p->ReviewState = marked ? 1 << 2 : 0;
  };
  TRVProduct product("CH100", "", "Oak Chair");
  product.LastRevised = EncodeDate(2026, 12, 1);
  bar.SetReviewProducts({product}, 4);  // review only
  ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview));
  // With kind 4 there is no output to go on with, so the button is hidden while products remain to
  // be reviewed.
  EXPECT_TRUE(bar.BtnReviewContinue()->isHidden());
  // Everything reviewed: the page stays with the finish button alone.
  marked = false;
  bar.SetReviewProducts({product}, 4);
  ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview));
  EXPECT_FALSE(bar.BtnReviewContinue()->isHidden());
  EXPECT_EQ(bar.BtnReviewContinue()->text(), QStringLiteral("Finished Review"));
  EXPECT_TRUE(bar.ReviewTree()->isHidden());
  test::SaveScreenshot(bar, "sidebar_review_finished");

  TRecordingPrompts prompts;
  bar.SetPrompts(&prompts);
  bar.SetNotes("Check the legs");
  ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgNotes));
  bar.DeleteNotes();  // the recorder answers 1: not Yes
  EXPECT_EQ(bar.Notes(), "Check the legs");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].Caption, "Delete Product Notes?");
  // The same call with Yes empties the notes, and their page closes with them.
  prompts.answer = mrYes;
  bar.DeleteNotes();
  EXPECT_EQ(bar.Notes(), "");
  EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgNotes));
}

// What the bar asks of the main window.
class TRecordingSideBarHost : public TSideBarHost {
public:
  std::vector<std::string> chosen, focused;
  int toolbar = 100, statusButton = 400;
  void SelectProduct(const TRVProduct& product) override { chosen.push_back(product.ModelNumber); }
  void FocusSheetField(const std::string& page, const std::string& field) override {
    focused.push_back(page + "/" + field);
  }
  // Supplies the vertical band in which the bar may place the pointer. The two values can be
  // changed by a test between calls.
  bool PointerBand(int& toolbarBottom, int& statusButtonY) override {
    toolbarBottom = toolbar;
    statusButtonY = statusButton;
    return true;
  }
  // Null until a test sets it, which stands for a sheet without a focused control.
  QWidget* sheetControl = nullptr;
  int asked = 0, refreshed = 0, batchCreated = 0, batchAdded = 0;
  QWidget* SheetFocusControl() override {
    ++asked;
    return sheetControl;
  }
  void RefreshProductLists() override { ++refreshed; }
  void CreateBatchFromFind() override { ++batchCreated; }
  void AddFindToBatch() override { ++batchAdded; }
};

// Clicks the middle of a row. visualRect is in viewport coordinates, so the click goes to the
// viewport, not to the view. The ASSERT leaves only this helper, and the calling test goes on.
void ClickRow(QAbstractItemView* view, const QModelIndex& index) {
  ASSERT_TRUE(index.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

TEST_F(ProductChoiceWidgetsTest, SideBarChoicesPinAndPointerReachTheHost) {
  TRecordingSideBarHost host;
  TRVClientPrefs prefs("Client", nullptr);
  // The bar takes its state from this preference: pinned open at first, and written back when the
  // pin button is clicked.
  prefs.PinSideBarOpen = true;
  TFrmFindResults bar(383);
  bar.SetHost(&host);
  bar.SetPrefs(&prefs);
  EXPECT_FALSE(bar.Unpinned());
  bar.SetFindResults({TRVProduct("CH100", "", "Oak Chair"), TRVProduct("LA10", "", "Desk Lamp")});
  ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgFind));
  EXPECT_EQ(bar.LastPointerMove(), QPoint());  // pinned: the pointer stays
  TRVFindTree* tree = bar.FindTree();
  ASSERT_EQ(tree->model()->rowCount(), 2);
  ClickRow(tree, tree->model()->index(1, 0));
  EXPECT_EQ(host.chosen, std::vector<std::string>{"LA10"});

  // Required Info: a click on an entry focuses its control, page names do nothing.
  bar.SetMissingInfo({"Costs", "Costs|FOB Cost", "Labels|Care Text"});
  // The list sits directly on its page, so its parent is the tab to bring forward. The rows have
  // to be visible for the clicks to land.
  bar.Pages()->setCurrentWidget(bar.MissingInfo()->parentWidget());
  // Row 0 is the page name Costs and must not reach the host. Row 2 is a field, which the recorder
  // joins as Labels/Care Text.
  ClickRow(bar.MissingInfo(), bar.MissingInfo()->model()->index(0, 0));
  ClickRow(bar.MissingInfo(), bar.MissingInfo()->model()->index(2, 0));
  EXPECT_EQ(host.focused, std::vector<std::string>{"Labels/Care Text"});
  // The row shows only the field's name, indented below its page, hence the trimming.
  EXPECT_EQ(bar.MissingInfo()->item(1)->text().trimmed(), QStringLiteral("FOB Cost"));

  // The pin button stores its state.
  bar.BtnPin()->click();
  EXPECT_TRUE(bar.Unpinned());
  EXPECT_FALSE(prefs.PinSideBarOpen);

  // Unpinned, a bar that appears on a list page puts the pointer on itself.
  TFrmFindResults fresh(383);
  fresh.SetHost(&host);
  fresh.SetUnpinned(true);
  fresh.SetFindResults({TRVProduct("CH100", "", "Oak Chair")});
  QPoint target;
  ASSERT_TRUE(fresh.PointerTarget(target));
  // The host's band runs from 100 to 400, and the target lies a third of the way down: 100 + 300 /
  // 3 = 200. Across, it is the middle of the bar.
  EXPECT_EQ(target.y(), 200);
  EXPECT_EQ(target.x(), fresh.mapToGlobal(QPoint(fresh.width() / 2, 0)).x());
  EXPECT_EQ(fresh.LastPointerMove(), target);

  // Found again while unpinned, the find page shows anew: the pointer comes
  // back onto the bar, wherever the window's bands are now.  A pinned bar
  // leaves the pointer where it was.
  host.toolbar = 0;
  host.statusButton = 300;
  const std::vector<TRVProduct> two{TRVProduct("CH100", "", "Oak Chair"), TRVProduct("LA10", "", "Desk Lamp")};
  fresh.ShowFoundProducts(two, nullptr);
  // The band is now 0 to 300, and a third of it is 100, so the host was asked again and not just
  // the first time.
  EXPECT_EQ(fresh.LastPointerMove().y(), 100);
  EXPECT_EQ(fresh.FindTree()->model()->rowCount(), 2);
  fresh.SetUnpinned(false);
  // A third of the way down the band from 50 to 300 would be 133. The y of 100 stays because a
  // pinned bar does not move the pointer.
  host.toolbar = 50;
  fresh.ShowFoundProducts(two, nullptr);
  EXPECT_EQ(fresh.LastPointerMove().y(), 100);
}

// The output is stopped only when it is for the buyer and at least one product lacks information.
// The cases also cover the singular and plural wording.
TEST_F(ProductChoiceWidgetsTest, ContinuingOutputForTheBuyerStopsAtProductsMissingRequiredInfo) {
  struct TCase {
    int Missing;
    bool ForBuyer;
    const char* Warning;  // "" when the output goes on
  } cases[] = {
      {1, true, "<Bfs9><Bfs9>1 product is missing required information"},
      {2, true, "<Bfs9><Bfs9>2 products are missing required information"},
      {2, false, ""},
      {0, true, ""},
  };
  for (const TCase& c : cases) {
    // Names the case in the message of each failure inside the loop.
    SCOPED_TRACE(std::to_string(c.Missing) + (c.ForBuyer ? " for the buyer" : ""));
    TRecordingPrompts prompts;
    TFrmFindResults bar(383);
    bar.SetPrompts(&prompts);
    bar.OutputForBuyer = c.ForBuyer;
    int marked = 0;
    bar.ReviewTree()->Model().OnReviewProducts = [&](TRVProductList& list) {
      // The first Missing products are marked as incomplete and the rest only for review: with 1,
      // CH100 is incomplete while CH200 and LA10 are not. The counter is not reset, so a second
      // run of the handler would mark none as incomplete.
      for (const auto& p : list.Snapshot()) p->ReviewState = marked++ < c.Missing ? kReviewMissingInfo : 1 << 2;
    };
    std::vector<TRVProduct> chosen;
    for (const char* model : {"CH100", "CH200", "LA10"}) {
      chosen.emplace_back(model, "", model);
      chosen.back().LastRevised = EncodeDate(2026, 12, 1);
    }
    bar.SetReviewProducts(chosen, 1);
    ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview));
    int continued = -1;
    bar.OnContinueOutput = [&](int kind) { continued = kind; };
    bar.BtnReviewContinue()->click();
    if (*c.Warning) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].Caption, "Review Products");
      EXPECT_EQ(prompts.messages[0].Kind, mkWarning);
      EXPECT_EQ(prompts.messages[0].Msg, std::string(c.Warning) +
                                             "<><fs8>Products highlighted in red on the review list<>must be "
                                             "corrected before output can continue.");
      // Still the starting value: the output did not go on, and the review page stays open for the
      // corrections.
      EXPECT_EQ(continued, -1);
      EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgReview));
    } else {
      EXPECT_TRUE(prompts.messages.empty());
      // The kind given to SetReviewProducts comes back, and the page closes because the review is
      // over.
      EXPECT_EQ(continued, 1);
      EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgReview));
    }
  }
}

TEST_F(ProductChoiceWidgetsTest, TheFindPopupRunsTheBatchCommandsAndTheFocusGoesBack) {
  QWidget window;
  // The edit field and the bar are children of the window, which deletes them. Sharing one window
  // also lets the focus pass between them.
  auto* sheetControl = new QLineEdit(&window);
  auto* bar = new TFrmFindResults(383, &window);
  TRecordingSideBarHost host;
  host.sheetControl = sheetControl;
  bar->SetHost(&host);
  window.resize(700, 500);
  window.show();
  window.activateWindow();
  // hasFocus is true only in the active window, so the focus checks below need this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  bar->SetFindResults({TRVProduct("CH100", "", "Oak Chair")});

  // The batch entry shows only while a batch is active.
  QMenu* popup = bar->FindPopup();
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("Create Batch from Find Results"));
  EXPECT_EQ(popup->actions()[1]->text(), QStringLiteral("Add Find Results to Current Batch"));
  EXPECT_FALSE(popup->actions()[1]->isVisible());
  // The entry stays in the menu all the time and only its visibility changes, so the positions in
  // the menu are fixed.
  bar->SetAddToBatchVisible(true);
  EXPECT_TRUE(popup->actions()[1]->isVisible());
  popup->actions()[0]->trigger();
  popup->actions()[1]->trigger();
  EXPECT_EQ(host.batchCreated, 1);
  EXPECT_EQ(host.batchAdded, 1);

  // The pointer entering takes the sheet's focus once and puts it on the
  // page's list; the last page closing gives it back.
  sheetControl->setFocus();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // Sent twice, because the second entry must not ask for the sheet's control again: by then the
  // focus is on the bar's own list, and remembering that would lose the way back.
  QApplication::sendEvent(bar, &enter);
  QApplication::sendEvent(bar, &enter);
  EXPECT_EQ(host.asked, 1);
  EXPECT_GE(host.refreshed, 2);  // the offscreen pointer may enter too
  EXPECT_TRUE(bar->FindTree()->hasFocus());
  // Closes the only page, so the bar hides and the focus has to return to the control remembered
  // at the first entry.
  bar->SetFindResults({});
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(sheetControl->hasFocus());
}

}  // namespace
}  // namespace rv
