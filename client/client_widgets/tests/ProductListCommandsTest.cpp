// The product list's commands on a window without a server: the sort,
// group and arrange commands set the tree's option word (with pictures of
// the tree in each grouping and of the Sort Product List pop-up), the View
// menu keeps ten recent sheets and drops a hidden one once it was reported,
// the deletion question shows product data as text, and the batch dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QAbstractItemView>
#include <filesystem>
#include <fstream>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgCreateBatch.h"
#include "client/client_widgets/ProductListCommands.h"
#include "client/client_widgets/ProductMaintenanceCommands.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "core/data/BatchFiles.h"
#include "core/data/QuoteInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/TreeCombo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "output/output_widgets/ReportOutputDialogs.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using A = TClientAction;

// Answers every message without opening a window, so no test waits for a user. The answer is the
// first of the offered results, which for Yes and No in that order would be Yes, or 1 when none
// are offered.
class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Messages;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options);
    return options.Results.empty() ? 1 : options.Results.front();
  }
};

class ProductListCommandsTest : public ::testing::Test {
protected:
  // The body runs after all members are built, so the root folder is set when the session and the
  // window already exist. The root directory made here also lies in temp_ for every test, and the
  // batch file listing counts on it.
  ProductListCommandsTest() {
    std::filesystem::create_directories(temp_ / "root/Admin");
    prefs_.Dirs.SetRootDir(temp_ / "root");
  }
  // Makes sheets with the file names Shop1, Shop2 and so on, and the companies "Shop 1", "Shop 2".
  // The two differ by the space, so a test can tell a caption, SHOP 1, from the file name it
  // stands for.
  void AddSheets(int count) {
    TRVQuoteInfoList& list = window_.RetailerTree().Model().QuoteInfoList;
    for (int i = 1; i <= count; ++i) {
      TRVQuoteInfo sheet;
      sheet.FileName = "Shop" + std::to_string(i);
      sheet.Company = "Shop " + std::to_string(i);
      list.AddCopy(sheet);
    }
    // The tree shows what the last Rebuild() took from the list, so it follows the additions.
    window_.RetailerTree().Model().Rebuild();
  }
  // Five products that every sort and grouping arranges differently. Names count down while model
  // numbers count up, so sorting by one reverses the other. For i = 1 the product is M101 with
  // dash code R, "Product 4", Chairs, bob, status 1.
  void AddProducts() {
    TRVProductTreeModel& tree = window_.ProductTree().Model();
    tree.IsMasterTree = true;
    const char* categories[] = {"Lamps", "Chairs", "Lamps", "Tables", "Chairs"};
    const char* users[] = {"ann", "bob", "bob", "ann", "cy"};
    for (int i = 0; i < 5; ++i) {
      const std::string model = "M" + std::to_string(100 + i);
      tree.MasterList.Add(model, i % 2 ? "R" : "", "Product " + std::to_string(5 - i));
      // A product is identified by model number and dash code together, so the lookup repeats the
      // pair just added.
      std::shared_ptr<TRVProduct> p = tree.MasterList.Find(model, i % 2 ? "R" : "");
      p->Category = categories[i];
      p->LastAuthor = users[i];
      p->SetQuoteStatus(static_cast<std::uint8_t>(i % 4));
    }
    // The batch is global and may still hold another test's products, so it is emptied before it
    // is filled. Two of the five products go in, which leaves grouping by batch something to
    // separate.
    GlobalBatch().Clear();
    GlobalBatch().BatchID = "Spring";
    GlobalBatch().Products.Add("M101", "R");
    GlobalBatch().Products.Add("M104", "");
  }
  // Every View menu entry of the recent sheets that shows, by caption.
  std::vector<std::string> ViewEntries() {
    std::vector<std::string> entries;
    // Menu texts carry the & of their shortcut key, so it is removed before the comparison.
    // Entries are filtered by visibility because a recent sheet's action can exist without being
    // shown.
    for (QAction* top : window_.menuBar()->actions())
      if (top->text().remove('&') == "View")
        for (QAction* item : top->menu()->actions())
          if (item->objectName().contains("actViewLastSheet") && item->isVisible())
            entries.push_back(item->text().toStdString());
    return entries;
  }

  // Members are built in this order and destroyed in reverse. The application comes before the
  // window, prefs_ before the session that takes it, and window_ before the products and commands
  // that refer to it. Moving one up can hand out a reference to an object not yet built.
  test::TAppFirst app_;
  test::TempFolder temp_{"rv_productlist_"};
  TRVPrefs prefs_;
  TRecordingPrompts prompts_;
  TClientSession session_{prefs_};
  TClientMainWindow window_{session_, prompts_};
  TRVUserDef user_;
  TSheetProductBinding products_{window_, user_, [] { return nullptr; }, [] {}};
  TProductListCommands commands_{window_, products_, [] { return nullptr; }};
};

TEST_F(ProductListCommandsTest, TheCommandsSetTheTreesOptionWord) {
  // The actions are triggered through the map below, so the commands have to be bound first.
  commands_.Bind();
  AddProducts();
  window_.ProductTree().resize(260, 240);
  window_.ProductTree().show();
  TClientActionMap& map = window_.Actions();
  // The rows build on each other and must keep their order, since each trigger replaces only its
  // own part of the word. Grouping by status turns 32 into 64 and keeps the sort's 1. The fifth
  // row gives 2 + 8 + 256 = 266; the last changes 2 to 4 and 8 to 16 and keeps 256 from the row
  // before.
  struct TCase {
    std::vector<A> Triggered;
    std::uint16_t Word;
    const char* Picture;
  } cases[] = {
      {{A::ProductSortModel, A::ProductGroupNone, A::ProductArrangeNone}, 1, "NotGrouped"},
      {{A::ProductGroupCategory}, 1 + 32, "GroupCategory"},
      {{A::ProductGroupStatus}, 1 + 64, "GroupStatus"},
      {{A::ProductGroupUser}, 1 + 128, "GroupUser"},
      {{A::ProductSortName, A::ProductGroupBatch, A::ProductArrangeCreated}, 266, "GroupBatch"},
      {{A::ProductSortDate, A::ProductArrangeUncreated}, 4 + 256 + 16, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Word);
    for (A action : c.Triggered) map.Action(action)->trigger();
    EXPECT_EQ(window_.ProductTree().Model().Arrangement.Bits, c.Word);
    // Opens the groups so that the picture shows the products in them.
    window_.ProductTree().expandAll();
    if (*c.Picture) test::SaveScreenshot(window_.ProductTree(), std::string("ProductTree_") + c.Picture);
  }
  // The batch outlives the fixture, so the products added here are taken out again.
  GlobalBatch().Clear();
}

TEST_F(ProductListCommandsTest, SortProductListPopsTheOptionsUpAtTheProductCombo) {
  commands_.Bind();
  window_.resize(900, 600);
  window_.show();
  // Lets the window finish its layout first; the pop-up is placed by the combo's position on the
  // screen.
  QApplication::processEvents();
  commands_.SortProductList();  // its action is enabled with a database
  QApplication::processEvents();
  QMenu* menu = window_.Actions().Popup("PopupProductOptions");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  const QPoint origin = window_.Actions().ProductCombo()->mapToGlobal(QPoint(10, 5));
  // The distance is the sum of the horizontal and vertical offsets, so the menu may be off by two
  // pixels in all.
  EXPECT_LE((menu->pos() - origin).manhattanLength(), 2);
  test::SaveScreenshot(*menu, "SortProductListPopup");
  menu->hide();
}

TEST_F(ProductListCommandsTest, TheViewMenuKeepsTenSheetsAndDropsAHiddenOneOnceReported) {
  commands_.Bind();
  AddSheets(11);
  TRVQuoteInfoList& list = window_.RetailerTree().Model().QuoteInfoList;
  // Viewed in the order Shop 1 .. Shop 11.
  const auto sheet = [&list](int number) -> TRVQuoteInfo& {
    // Searches by file name, so the test does not depend on the order in which the list keeps its
    // sheets.
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetItem(i).FileName == "Shop" + std::to_string(number)) return list.GetItem(i);
    // The lambda returns a reference and has no null to give back, so a missing sheet ends the
    // test with an exception.
    throw std::runtime_error("no sheet");
  };
  // Each call puts its sheet on top and pushes the others down. After eleven calls Shop 1 has
  // fallen off the end, and Shop n stands at place 12 - n: Shop 11 first, Shop 2 tenth, Shop 5
  // seventh.
  for (int n = 1; n <= 11; ++n) commands_.CorrectViewLastActions(&sheet(n), false);
  std::vector<std::string> entries = ViewEntries();
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.front(), "&1 >> SHOP 11");
  EXPECT_EQ(entries.back(), "&10 >> SHOP 2");
  EXPECT_EQ(window_.Options().RecentSheets.size(), 10u);

  // Shop 5 is hidden: the tree no longer lists it.
  sheet(5).Visible = false;
  // Visible alone is only a mark on the sheet; the rebuild is what takes it out of the tree.
  window_.RetailerTree().Model().Rebuild();
  window_.Actions().Action(ViewLastSheetAction(7))->trigger();  // "&7 >> SHOP 5"
  // The entry stayed in the menu until it was chosen. Choosing it gives one message through the
  // prompts, and only then does the entry go.
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(prompts_.Messages.front().Caption, "Cannot Find SHOP 5");
  entries = ViewEntries();
  ASSERT_EQ(entries.size(), 9u);
  for (const std::string& entry : entries) EXPECT_EQ(entry.find("SHOP 5"), std::string::npos) << entry;
  // Index 6 is the seventh place. Shop 4 moved up from the eighth and its caption was renumbered,
  // so no gap is left where Shop 5 stood.
  EXPECT_EQ(entries[6], "&7 >> SHOP 4");
  // A sheet the tree holds is selected; nothing more is reported.
  window_.Actions().Action(ViewLastSheetAction(1))->trigger();
  // The count is still the one from Shop 5, so this choice reported nothing.
  EXPECT_EQ(prompts_.Messages.size(), 1u);
  ASSERT_NE(window_.RetailerTree().Model().SelectedSheet(), nullptr);
  EXPECT_EQ(window_.RetailerTree().Model().SelectedSheet()->FileName, "Shop11");
}

TEST_F(ProductListCommandsTest, UntickedRetailersLeaveTheTreeAndGroupingByBatchNeedsNoBatch) {
  commands_.Bind();
  AddSheets(3);
  std::vector<std::string> offered;
  // Takes the place of the check list. It gets the captions, writes one check for each at the same
  // index, and returns true to have the choice applied.
  commands_.AskRetailers = [&offered](const std::vector<std::string>& captions, std::vector<bool>& checks) {
    offered = captions;
    checks = {true, false, true};
    return true;
  };
  commands_.SetRetailersDisplayed();
  EXPECT_EQ(offered.size(), 3u);
  TRVRetailerTreeModel& tree = window_.RetailerTree().Model();
  // Unticked sheets stay in the list and only lose their Visible flag, so they are counted over
  // the whole list.
  int hidden = 0;
  for (int i = 0; i < tree.QuoteInfoList.Count(); ++i) hidden += tree.QuoteInfoList.GetItem(i).Visible ? 0 : 1;
  EXPECT_EQ(hidden, 1);
  // The second caption offered need not be the list's second sheet, so the hidden one is worked
  // out from the caption. rfind() with position 0 tests the start of the string, and substr(5)
  // then leaves the number: "SHOP 2" gives "Shop2".
  ASSERT_EQ(offered[1].rfind("SHOP ", 0), 0u);
  EXPECT_FALSE(tree.SelectSheet("Shop" + offered[1].substr(5)));  // "SHOP n" is the sheet Shopn

  // With an empty batch the grouping must still be set, both in the tree's arrangement and as the
  // action's check mark.
  GlobalBatch().Clear();
  window_.Actions().Action(A::ProductGroupBatch)->trigger();
  EXPECT_TRUE(window_.ProductTree().Model().Arrangement.Has(psGroupBatch));
  EXPECT_TRUE(window_.Actions().Action(A::ProductGroupBatch)->isChecked());
}

TEST_F(ProductListCommandsTest, TheDeletionQuestionShowsProductDataAsText) {
  const std::string html =
      DeleteProductQuestion("Master <i>", "M100 : <b>Bold</b> Lamp", "<B>This product will be deleted from ALL "
                                                                     "retailer quote sheets!</B>");
  EXPECT_NE(html.find("M100 : &lt;b&gt;Bold&lt;/b&gt; Lamp"), std::string::npos) << html;
  EXPECT_NE(html.find("Master &lt;i&gt;"), std::string::npos);
  // Turns the question's markup into what a label can show. The escapes have to survive this step
  // too, or the product's own tags would take effect in the dialog.
  const std::string shown = RichTextForLabel(html);
  EXPECT_NE(shown.find("color=\"red\""), std::string::npos);
  TMessageDlgOptions options;
  options.Msg = shown;
  options.Caption = "Delete Product";
  options.Kind = mkWarning;
  // Captions and results belong together by index: Yes gives mrYes, No gives mrNo.
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  TdlgCustom dialog;
  dialog.Prepare(options, true);
  dialog.show();
  QApplication::processEvents();
  const QString text = dialog.HtmlLabel()->text();
  // text() returns the label's source, not what is painted. The escaped form in it means that the
  // user reads the tag as plain characters.
  EXPECT_TRUE(text.contains("&lt;b&gt;Bold")) << text.toStdString();
  EXPECT_EQ(dialog.HtmlLabel()->width(), 300);
  test::SaveScreenshot(dialog, "DeleteProductQuestion");
}

TEST_F(ProductListCommandsTest, TheBatchDialogs) {
  TDlgCreateBatch create;
  create.show();
  // The name is set after show(), which empties the field. Setting it from code enables the button
  // just as typing does.
  create.EditBatchName()->setText("Spring Catalogue");
  QApplication::processEvents();
  EXPECT_TRUE(create.CreateButton()->isEnabled());
  test::SaveScreenshot(create, "BatchCreateDialog");

  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the dialog lists the folder. The two extensions differ in case to test the filter, and
  // the text file must be left out.
  std::ofstream(temp_ / "Spring.XML") << "<RVBatch BatchID=\"Spring\"/>";
  std::ofstream(temp_ / "Autumn.xml") << "<RVBatch BatchID=\"Autumn\"/>";
  std::ofstream(temp_ / "notes.txt") << "x";
  QFileDialog open(nullptr, "Load Batch File", QString::fromStdString(temp_.path()));
  // Only Qt's own dialog has child widgets to find and to picture; a native one would offer no
  // listView.
  open.setOption(QFileDialog::DontUseNativeDialog);
  // The part before the bar becomes the single Qt filter, and the pattern after it does not show
  // up as a second one.
  open.setNameFilters(SaveDialogFilters("XML files (*.xml)|*.XML"));
  open.resize(640, 400);
  open.show();
  EXPECT_EQ(open.nameFilters(), QStringList{"XML files (*.xml)"});
  // The filter matches ignoring case.
  auto* view = open.findChild<QAbstractItemView*>("listView");
  ASSERT_NE(view, nullptr);
  QStringList listed;
  // The file dialog reads the folder in the background, so the rows arrive some time after show().
  // Up to 50 waits of 20 ms give it about a second, and the loop ends as soon as three rows are
  // there.
  for (int tries = 0; tries < 50 && listed.size() < 3; ++tries) {
    QTest::qWait(20);
    // Each try reads the whole view again; without clearing, rows seen earlier would be counted
    // twice.
    listed.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      listed << view->model()->index(row, 0, root).data().toString();
  }
  // Sorting without regard to case makes the order fixed. By character code the capital S of
  // Spring.XML would come before root. The folder is listed although the filter names only XML
  // files.
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"Autumn.xml", "root", "Spring.XML"}));
  test::SaveScreenshot(open, "BatchLoadDialog");
}

}  // namespace
}  // namespace rv
