// The briefcase's windows: the sync dialog's groups per sheet, its range
// that a shift-click above the start re-orders, the choices it leaves in
// Products; the version view that fetches a sheet once for consecutive
// products, shows the local quote status, refuses a sheet name that is
// not a bare file name and switches sides only when asked for the other
// one; and the exit wording and the progress window's database list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "client/BriefcaseCompare.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgCompareProducts.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/DlgSyncProducts.h"
#include "core/data/RVConstants.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

void SaveSheet(const std::string& folder, const std::string& name) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = "Master_General";
  TRVPage& page = sheet.AddPage("Page");
  auto edit = std::make_unique<TRvcFloatEdit>();
  edit->Name = "edCarton";
  edit->RVLink().SetDataName("Carton");
  edit->RVLink().SetDataTable("Master_General");
  edit->Left = 20;
  edit->Top = 20;
  edit->Width = 120;
  edit->Height = 21;
  page.AddControl(std::move(edit));
  sheet.SaveToFile(folder + name + ".rvx", false, true);
}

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

class BriefcaseDialogsTest : public ::testing::Test {
protected:
  test::TAppFirst app_;
  test::TempFolder temp_{"rvbcdlg"};
  std::string Forms() const { return temp_.path() + "/"; }
};

TEST_F(BriefcaseDialogsTest, SyncDialogGroupsBySheetAndKeepsOnlyTheLocalChoices) {
  TDlgSyncProducts dialog;
  dialog.DatabaseName = "Demo";
  dialog.HostName = "server.example";
  for (const auto& [model, sheet] : std::vector<std::pair<std::string, std::string>>{
           {"B1", "Retail"}, {"A1", "Gifts"}, {"A2", "Gifts"}, {"A3", "Gifts"}, {"N1", ""}})
    dialog.Products.AddCopy(Entry(model, sheet));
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
  dialog.ClickCell(0, 2, 1, false);
  dialog.ClickCell(0, 0, 1, true);  // above the start: the range runs 0..2
  EXPECT_EQ(dialog.Group(0).RangeStart, 0);
  EXPECT_EQ(dialog.Group(0).RangeEnd, 2);
  EXPECT_TRUE(dialog.BtnSetRangeLocal()->isVisible());
  dialog.ClickCell(0, 1, 2, false);  // a new start: only row 1 keeps the local version
  EXPECT_EQ(dialog.Group(0).Choice, scMixed);
  dialog.ChooseGroup(2, scLocal);
  test::SaveScreenshot(dialog, "client_dlg_sync_products_two_sheets");

  dialog.BtnUpdateServer()->click();
  ASSERT_EQ(dialog.Products.Count(), 2);
  std::vector<std::string> kept = {dialog.Products.GetItem(0)->ModelNumber, dialog.Products.GetItem(1)->ModelNumber};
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
  dialog.SetRange(false);
  EXPECT_EQ(dialog.Group(0).Choice, scMixed);
  EXPECT_TRUE(dialog.Group(0).Rows[0].Product->Checked);
  EXPECT_FALSE(dialog.Group(0).Rows[1].Product->Checked);
  EXPECT_FALSE(dialog.Group(0).Rows[2].Product->Checked);
  EXPECT_TRUE(dialog.Group(0).Rows[3].Product->Checked);
}

class CompareViewTest : public BriefcaseDialogsTest {
protected:
  CompareViewTest() {
    SaveSheet(Forms(), "Gifts");
    view_.FormsFolder = Forms();
    view_.FetchSheet = [this](const std::string& sheet) { fetched_.push_back(sheet); };
    view_.ViewItem = [](const std::string&, const std::string&, const TRVProduct& product, TRVDataGrid& local,
                        TRVDataGrid& server, const std::vector<std::string>&) {
      for (TRVDataGrid* grid : {&local, &server}) {
        grid->AddColumn("Master_General", "ModelNumber", dtString);
        grid->AddColumn("Master_General", "DashCode", dtString);
        grid->AddColumn("Master_General", "Carton", dtFloat);
        grid->AddKeyRow(product.ModelNumber, "", false);
      }
      local.SetCell(2, 0, "12");
      server.SetCell(2, 0, "24");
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
  ASSERT_TRUE(view_.PrepareView("Demo", "004Demo0123", false, "Home on 1", "Road on 2", Entry("A2", "GIFTS", 1)));
  EXPECT_EQ(fetched_, std::vector<std::string>{"Gifts"});
  EXPECT_EQ(view_.LocalIcon(), 1);
  EXPECT_FALSE(view_.ShowingLocal);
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

TEST_F(CompareViewTest, ASheetNameThatIsNoBareFileNameIsRefused) {
  for (const char* name : {"../Gifts", "sub/Gifts", "..", "C:Gifts"}) {
    failures_.clear();
    EXPECT_FALSE(view_.PrepareView("Demo", "t", true, "", "", Entry("A1", name))) << name;
    EXPECT_EQ(failures_.size(), 1u) << name;
  }
  EXPECT_TRUE(fetched_.empty());
}

TEST_F(BriefcaseDialogsTest, ExitWordingAndTheDatabaseList) {
  TDlgSelectConnection exit;
  exit.BriefcaseChosen = false;
  exit.show();
  EXPECT_EQ(exit.windowTitle(), "Select Exit Option");
  test::SaveScreenshot(exit, "client_dlg_select_connection_exit");

  TdlgClientProgress progress;
  progress.SetMode(1);
  std::vector<std::string> lines;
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
