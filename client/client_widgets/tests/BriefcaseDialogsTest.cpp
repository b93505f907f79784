// The briefcase's windows: the sync dialog's groups per sheet, its range
// that a shift-click above the start re-orders, the choices it leaves in
// Products, the grid's painting of the kept versions and the range, the
// wheel's step; the version view that fetches a sheet once for consecutive
// products, shows the local quote status, fills the edit with the shown
// version marked against the other, refuses a sheet name that is not a
// bare file name and switches sides only when asked for the other one;
// and the exit wording and the progress window's database list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <filesystem>

#include "client/BriefcaseCompare.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgCompareProducts.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/DlgSyncProducts.h"
#include "core/data/RVConstants.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The field name ties the edit to a column of Master_General, so it must match a column that
// ViewItem in CompareViewTest adds. The edit is set up completely before it moves into the page,
// which owns it from then on.
template <class T>
void AddEdit(TRVPage& page, const std::string& name, const std::string& field, int top) {
  auto edit = std::make_unique<T>();
  edit->Name = name;
  edit->RVLink().SetDataName(field);
  edit->RVLink().SetDataTable("Master_General");
  edit->Left = 20;
  edit->Top = top;
  edit->Width = 120;
  edit->Height = 21;
  page.AddControl(std::move(edit));
}

// A sheet of two edits, the second far down so that the page scrolls.
void SaveSheet(const std::string& folder, const std::string& name) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = "Master_General";
  TRVPage& page = sheet.AddPage("Page");
  AddEdit<TRvcFloatEdit>(page, "edCarton", "Carton", 20);
  AddEdit<TRvcEdit>(page, "edNote", "Note", 1400);
  // Folder and name are simply joined, so the folder has to end in a slash, as Forms() returns it.
  sheet.SaveToFile(folder + name + ".rvx", false, true);
}

// Category carries the sheet name, which is what the sync dialog groups by and what the version
// view loads. The author "ROAD" is expected back as "Road on ..." in the row's text.
TRVProduct Entry(const std::string& model, const std::string& sheet, std::uint8_t quoteStatus = 0) {
  TRVProduct product(model, "", "Product " + model);
  product.Category = sheet;
  product.SetQuoteStatus(quoteStatus);
  product.LastAuthor = "ROAD";
  product.LastRevised = 46000.5;
  product.BatchNumber = "HOME";
  product.LastQuoted = 46001.25;
  return product;
}

// One turn of the wheel of that many notches (negative: towards the user).
void TurnWheel(QWidget* target, int notches) {
  const QPointF at(10, 10);
  // Qt counts 120 units of angle to a notch, so -2 notches send -240. sendEvent delivers at once,
  // which lets a test read the scroll bar on the next line.
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

class BriefcaseDialogsTest : public ::testing::Test {
protected:
  // Declared first so that it is made before the other members and before the dialogs of derived
  // fixtures, and destroyed after them; Qt widgets need the application object to exist.
  test::TAppFirst app_;
  test::TempFolder temp_{"rvbcdlg"};
  std::string Forms() const { return temp_.path() + "/"; }
};

// Five products in three sheets must come out as three groups in name order, with the products
// that have no sheet last, although Retail was added first. Of the five, those kept local at the
// end are A2 and N1.
TEST_F(BriefcaseDialogsTest, SyncDialogGroupsBySheetAndKeepsOnlyTheLocalChoices) {
  TDlgSyncProducts dialog;
  dialog.DatabaseName = "Demo";
  dialog.HostName = "server.example";
  for (const auto& [model, sheet] : std::vector<std::pair<std::string, std::string>>{
           {"B1", "Retail"}, {"A1", "Gifts"}, {"A2", "Gifts"}, {"A3", "Gifts"}, {"N1", ""}})
    dialog.Products.AddCopy(Entry(model, sheet));
  // Item 0 is B1, the one row of Retail, so this text must appear in Group(1) in place of an
  // author and date.
  dialog.Products.GetItem(0)->LastAuthor = kPictureDifferent;
  dialog.show();
  ASSERT_EQ(dialog.GroupCount(), 3);
  EXPECT_EQ(dialog.Group(0).Caption, "Gifts");
  EXPECT_EQ(dialog.Group(1).Caption, "Retail");
  EXPECT_EQ(dialog.Group(2).Caption, "No Retailer Sheet");
  EXPECT_EQ(dialog.Group(1).Rows[0].LocalText, kPictureDifferent);
  EXPECT_TRUE(dialog.Group(0).Rows[0].LocalText.starts_with("Road on ")) << dialog.Group(0).Rows[0].LocalText;
  EXPECT_NE(dialog.LblInstructions()->text().toStdString().find("for database \"Demo\""), std::string::npos);

  dialog.ToggleGroup(0);
  EXPECT_TRUE(dialog.Grid(0)->isVisible());
  // The arguments are group, row, column and shift. A click in column 1 marks a range without
  // choosing a version, while column 2 chooses the local one, which is why rows 0 and 2 are not
  // kept below.
  dialog.ClickCell(0, 2, 1, false);
  dialog.ClickCell(0, 0, 1, true);  // above the start: the range runs 0..2
  EXPECT_EQ(dialog.Group(0).RangeStart, 0);
  EXPECT_EQ(dialog.Group(0).RangeEnd, 2);
  EXPECT_TRUE(dialog.BtnSetRangeLocal()->isVisible());
  dialog.ClickCell(0, 1, 2, false);  // a new start: only row 1 keeps the local version
  EXPECT_EQ(dialog.Group(0).Choice, scMixed);
  // Group 2 is the one without a sheet; choosing it as a whole keeps N1 without its grid being
  // opened.
  dialog.ChooseGroup(2, scLocal);
  QApplication::processEvents();  // the buttons' row is laid out again
  test::SaveScreenshot(dialog, "client_dlg_sync_products_two_sheets");

  dialog.BtnUpdateServer()->click();
  // The update drops the products left on the server's version: of B1, A1, A2, A3 and N1 two
  // remain.
  ASSERT_EQ(dialog.Products.Count(), 2);
  std::vector<std::string> kept = {dialog.Products.GetItem(0)->ModelNumber, dialog.Products.GetItem(1)->ModelNumber};
  // Sorted because the order of the remaining products is not what is tested.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"A2", "N1"}));
}

TEST_F(BriefcaseDialogsTest, UseAllAndRangesSetEveryRow) {
  TDlgSyncProducts dialog;
  for (const char* model : {"A1", "A2", "A3", "A4"}) dialog.Products.AddCopy(Entry(model, "Gifts"));
  dialog.show();
  dialog.UseAll(true);
  EXPECT_EQ(dialog.Group(0).Choice, scLocal);
  dialog.ToggleGroup(0);
  dialog.ClickCell(0, 1, 1, false);
  dialog.ClickCell(0, 2, 1, true);
  // The range covers rows 1 and 2, so those go back to the server's version while rows 0 and 3
  // keep the local one from UseAll, and the group becomes mixed.
  dialog.SetRange(false);
  EXPECT_EQ(dialog.Group(0).Choice, scMixed);
  EXPECT_TRUE(dialog.Group(0).Rows[0].Product->Checked);
  EXPECT_FALSE(dialog.Group(0).Rows[1].Product->Checked);
  EXPECT_FALSE(dialog.Group(0).Rows[2].Product->Checked);
  EXPECT_TRUE(dialog.Group(0).Rows[3].Product->Checked);
}

TEST_F(BriefcaseDialogsTest, TheGridPaintsTheKeptVersionAndTheRange) {
  TDlgSyncProducts dialog;
  for (const char* model : {"A1", "A2", "A3", "A4"}) dialog.Products.AddCopy(Entry(model, "Gifts", 2));
  dialog.show();
  dialog.ToggleGroup(0);
  dialog.ClickCell(0, 0, 2, false);  // row 0 keeps the local version
  dialog.ClickCell(0, 2, 1, false);
  dialog.ClickCell(0, 3, 1, true);  // rows 2 and 3 are the range
  // Lets the opened grid be laid out before it is grabbed, since the cell positions are read from
  // it afterwards.
  QApplication::processEvents();
  QTableWidget* grid = dialog.Grid(0);
  const QImage shot = grid->viewport()->grab().toImage();
  // Samples a point 3 pixels inside the cell's top right corner, to meet the background and not
  // the text. Grab and cell positions both use the viewport's coordinates, which fit pixel for
  // pixel at a device pixel ratio of 1.
  auto colourAt = [&](int row, int column) {
    const QRect cell = grid->visualItemRect(grid->item(row, 1)).translated(0, 0);
    const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) - 3;
    return shot.pixelColor(x, cell.top() + 3);
  };
  const QColor chosen(0xFF, 0xFF, 0x40), cream(0xF0, 0xFB, 0xFF);
  // Column 2 is the local version and column 3 the server's. Row 0 was switched to local, so its
  // yellow is in column 2; row 1 was never clicked and shows the default, yellow in column 3. The
  // range shows as cream in column 1.
  EXPECT_EQ(colourAt(0, 2), chosen);
  EXPECT_EQ(colourAt(0, 3), QColor(Qt::white));
  EXPECT_EQ(colourAt(1, 3), chosen);
  EXPECT_EQ(colourAt(1, 1), QColor(Qt::white));
  EXPECT_EQ(colourAt(2, 1), cream);
  EXPECT_EQ(colourAt(3, 1), cream);
  test::SaveScreenshot(dialog, "client_dlg_sync_products_range");
}

TEST_F(BriefcaseDialogsTest, TheWheelMovesTheSyncListARowANotch) {
  TDlgSyncProducts dialog;
  // A sheet name of its own for each product gives 40 groups, enough closed headers to overflow
  // the box and bring up the scroll bar.
  for (int i = 0; i < 40; ++i) dialog.Products.AddCopy(Entry("M" + std::to_string(i), "Sheet" + std::to_string(i)));
  dialog.show();
  QApplication::processEvents();
  QScrollBar* bar = dialog.ScrollBox()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  TurnWheel(dialog.ScrollBox()->viewport(), -2);
  // Two notches down make 38, so a notch is 19 pixels; the one notch back up below leaves 38 - 19
  // = 19.
  EXPECT_EQ(bar->value(), 38);
  TurnWheel(dialog.Panel(3), 1);  // over a group's header as well
  EXPECT_EQ(bar->value(), 19);
}

class CompareViewTest : public BriefcaseDialogsTest {
protected:
  CompareViewTest() {
    // The sheet file is in place before a view is prepared, so FetchSheet needs to record the
    // request and nothing more.
    SaveSheet(Forms(), "Gifts");
    view_.FormsFolder = Forms();
    view_.FetchSheet = [this](const std::string& sheet) { fetched_.push_back(sheet); };
    // Takes the place of the database: both sides get the same key row and the same Note, and
    // differ in Carton alone, 12 locally and 24 on the server. The columns are added before the
    // row and its cells, which are addressed by column index.
    view_.ViewItem = [](const std::string&, const std::string&, const TRVProduct& product, TRVDataGrid& local,
                        TRVDataGrid& server, const std::vector<std::string>&) {
      for (TRVDataGrid* grid : {&local, &server}) {
        grid->AddColumn("Master_General", "ModelNumber", dtString);
        grid->AddColumn("Master_General", "DashCode", dtString);
        grid->AddColumn("Master_General", "Carton", dtFloat);
        grid->AddColumn("Master_General", "Note", dtString);
        grid->AddKeyRow(product.ModelNumber, "", false);
        grid->SetCell(grid->IndexOfColumn("*", "Note"), 0, "Same on both sides");
      }
      local.SetCell(local.IndexOfColumn("*", "Carton"), 0, "12");
      server.SetCell(server.IndexOfColumn("*", "Carton"), 0, "24");
    };
    view_.ShowFailure = [this](const std::string& error) { failures_.push_back(error); };
  }
  TDlgCompareProducts view_;
  std::vector<std::string> fetched_, failures_;
};

TEST_F(CompareViewTest, ConsecutiveProductsOfOneSheetFetchItOnceAndShowTheLocalStatus) {
  ASSERT_TRUE(view_.PrepareView("Demo", "004Demo0123", true, "Home on 1", "Road on 2", Entry("A1", "Gifts", 2)));
  EXPECT_EQ(view_.LocalIcon(), 2);  // Quoted
  EXPECT_TRUE(view_.ShowingLocal);
  // "GIFTS" differs from the sheet already loaded in case alone and must count as the same one, so
  // the fetch list still holds a single entry.
  ASSERT_TRUE(view_.PrepareView("Demo", "004Demo0123", false, "Home on 1", "Road on 2", Entry("A2", "GIFTS", 1)));
  EXPECT_EQ(fetched_, std::vector<std::string>{"Gifts"});
  EXPECT_EQ(view_.LocalIcon(), 1);
  EXPECT_FALSE(view_.ShowingLocal);
  // The server's side is showing here, yet this label keeps the local version's text, the fifth
  // argument.
  EXPECT_EQ(view_.LblLocalInfo()->text().toStdString(), "Road on 2");
  view_.resize(900, 500);
  view_.show();
  test::SaveScreenshot(view_, "client_dlg_compare_products_server");
  view_.ShowSide(true);
  EXPECT_TRUE(view_.ShowingLocal);
  test::SaveScreenshot(view_, "client_dlg_compare_products_local");
  view_.ShowSide(true);  // the side shown: nothing
  EXPECT_TRUE(view_.ShowingLocal);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(CompareViewTest, TheShownVersionFillsTheEditAndTheOtherMarksItAsDiffering) {
  ASSERT_TRUE(view_.PrepareView("Demo", "004Demo0123", true, "Home on 1", "Road on 2", Entry("A1", "Gifts")));
  view_.resize(900, 400);
  view_.show();
  // The window has to be shown and its events handled before the sheet's views are looked up.
  QApplication::processEvents();
  auto* sheet = view_.findChild<TRVFormView*>("Sheet");
  ASSERT_NE(sheet, nullptr);
  TRvcFloatEdit& carton = test::Control<TRvcFloatEdit>(*view_.Sheet(), "edCarton");
  auto* edit = dynamic_cast<TRvcEditView*>(sheet->ViewOf(carton));
  ASSERT_NE(edit, nullptr);
  // Just the start of the text is compared, so decimals added by the edit's number format do not
  // matter.
  EXPECT_TRUE(edit->toPlainText().startsWith("12")) << edit->toPlainText().toStdString();
  EXPECT_EQ(carton.RVLink().CompareState(), rcsDiffersFromMaster);
  EXPECT_EQ(test::Control<TRvcEdit>(*view_.Sheet(), "edNote").RVLink().CompareState(), rcsSameAsMaster);
  view_.ShowSide(false);
  QApplication::processEvents();
  // The edit view found before the switch is used again: changing sides refills the same view
  // instead of building a new one. Carton differs from the other version whichever side is shown.
  EXPECT_TRUE(edit->toPlainText().startsWith("24")) << edit->toPlainText().toStdString();
  EXPECT_EQ(carton.RVLink().CompareState(), rcsDiffersFromMaster);

  // The wheel over the page moves it 25 pixels a notch.
  TRVPageView& page = sheet->PageView(0);
  // The edit at 1400 lies far below a window 400 high, so the page must scroll; without a scroll
  // bar the wheel check would mean nothing.
  ASSERT_TRUE(page.verticalScrollBar()->isVisible());
  TurnWheel(page.viewport(), -2);
  EXPECT_EQ(page.verticalScrollBar()->value(), 50);
}

TEST_F(CompareViewTest, ASheetNameThatIsNoBareFileNameIsRefused) {
  // The names cover a step to the parent folder, a subfolder, the parent by itself and a drive
  // prefix.
  for (const char* name : {"../Gifts", "sub/Gifts", "..", "C:Gifts"}) {
    failures_.clear();
    EXPECT_FALSE(view_.PrepareView("Demo", "t", true, "", "", Entry("A1", name))) << name;
    // The list is emptied for each name, so every refusal must report exactly one failure. The
    // empty fetch list at the end shows that the name is checked before a sheet is requested.
    EXPECT_EQ(failures_.size(), 1u) << name;
  }
  EXPECT_TRUE(fetched_.empty());
}

TEST_F(BriefcaseDialogsTest, ExitWordingAndTheDatabaseList) {
  TDlgSelectConnection exit;
  // Set before the showing, as the window's title is expected to follow from it.
  exit.BriefcaseChosen = false;
  exit.show();
  EXPECT_EQ(exit.windowTitle(), "Select Exit Option");
  test::SaveScreenshot(exit, "client_dlg_select_connection_exit");

  TdlgClientProgress progress;
  progress.SetMode(1);
  std::vector<std::string> lines;
  // Each database takes the next state in turn, from dcsNotCompared for "Demo" to four further for
  // "Archive". The last line, item 4, must therefore read "Not Compared (Skipped)"; inserting a
  // state before that one would break the check.
  int state = dcsNotCompared;
  for (const char* name : {"Demo", "Field Sales", "Samples", "Spring", "Archive"})
    lines.push_back(TBriefcaseLine{name, state++}.Text());
  progress.SetDatabaseLines(lines);
  progress.show();
  EXPECT_EQ(progress.ListBoxDBs()->count(), 5);
  EXPECT_NE(progress.ListBoxDBs()->item(4)->text().toStdString().find("Not Compared (Skipped)"), std::string::npos);
  test::SaveScreenshot(progress, "client_progress_database_list");
}

}  // namespace
}  // namespace rv
