// The product on a sheet against the real server: a product edited on the
// master sheet is stored with the status the screen shows, a master
// product missing on the retailer sheet is created there at once, and a
// product another user deleted is reported on its save.
#include "client/ProductSheetWork.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/StatusChange.h"
#include "client/tests/ChangeReportServer.h"
#include "core/codes/RequestCodes.h"
#include "core/data/Products.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Runs TProductSheetWork on real sheets and a server owned by the fixture, and checks both the
// outcome returned and the stored row, which is read back by SQL. A case loads a product, types
// into the sheet and saves through work_; where another user is needed, a second port logged on as
// bob acts between the load or fetch and the save. The plain tests after the fixture call the
// lock, reselection and rights functions directly and need no server.
class ProductSheetWorkTest : public ::testing::Test {
protected:
  ProductSheetWorkTest() {
    master_.LoadFromFile(server_.FormsFolder() + "RVMaster.rvx");
    retail_.LoadFromFile(server_.FormsFolder() + "Retail.rvx");
  }

  std::string Query(const std::string& sql) { return server_.Query(sql); }

  // A user typing into the sheet.
  static void Type(TRVForm& sheet, const std::string& field, const std::string& value) {
    sheet.GetLinks().SetData(value, field, 0);
    // Setting the data is followed by both marks, the link's for the single field and the sheet's
    // for the product as a whole.
    sheet.GetLinks().FindLink(field, 0)->SetModified(true);
    sheet.SetModified(true);
  }

  // Has to stay the first member: the constructor reads its forms folder and work_ is initialised
  // with its port, and members are built in the order of declaration and destroyed in reverse.
  test::TChangeReportServer server_;
  TRVForm master_, retail_;
  TProductSheetWork work_{server_.Port()};
};

TEST_F(ProductSheetWorkTest, AnEditOnTheMasterIsStoredWithWorkInProgressAtOnce) {
  work_.LoadProduct(master_, nullptr, "P3", "");
  ASSERT_EQ(master_.GetModelNumber(), "P3");
  EXPECT_EQ(master_.GetLinks().GetData("CasePack", 0), "4");
  Type(master_, "CasePack", "9");
  const TProductSave save = work_.UpdateCurrentProduct(master_, true, false, "ann");
  EXPECT_EQ(save.Outcome, TProductSaveOutcome::Saved);
  // A lower bound, since the save may count more than the CasePack that was typed.
  EXPECT_GE(save.FieldsChanged, 1);
  EXPECT_FALSE(master_.GetModified());
  EXPECT_EQ(master_.GetStatus(), 3);
  // The mask keeps the low byte of the status word, which is the quote status. The high byte holds
  // the product status, so 0x0103 would also read as 3.
  EXPECT_EQ(Query("SELECT CasePack || '|' || (stdRVStatus & 255) FROM Master_General WHERE ModelNumber = 'P3'"),
            "9|3");
  // Nothing changed: nothing is sent.
  EXPECT_EQ(work_.UpdateCurrentProduct(master_, true, false, "ann").Outcome, TProductSaveOutcome::NotSent);
}

TEST_F(ProductSheetWorkTest, ARetailerProductLoadsItsOwnRowAndAMissingOneIsCreated) {
  work_.LoadProduct(master_, &retail_, "P2", "");
  EXPECT_EQ(retail_.GetModelNumber(), "P2");
  EXPECT_EQ(retail_.GetLinks().GetData("Pack", 0), "4");  // the sheet's own value, not the master's 6
  // The master's row is fetched along with the retailer's, even though the retailer sheet shows
  // its own values.
  ASSERT_EQ(work_.MasterGrid.RowCount(), 1);

  // Saved straight through the port, so P4 exists on the master only until CreateOnSheet runs.
  test::TChangeReportServer::Save(server_.Port(), true, "Master_General", "P4", {{"Price", "7"}});
  ASSERT_TRUE(work_.CreateOnSheet(master_, retail_, "P4", "", "ann"));
  EXPECT_FALSE(retail_.GetModified());
  // The master's price of 7 is stored as 14.0, so the retailer price is worked out for the sheet
  // and not copied over.
  EXPECT_EQ(Query("SELECT Price || '|' || (stdRVStatus & 255) FROM Retail_General WHERE ModelNumber = 'P4'"), "14.0|3");
}

TEST_F(ProductSheetWorkTest, AProductDeletedByAnotherUserIsReportedOnItsSave) {
  work_.LoadProduct(master_, nullptr, "P1", "");
  TRVClientPort other;
  // Opened after the load, so the sheet still holds a P1 that the server no longer has when the
  // save arrives.
  server_.Open(other, "bob", "bob-pw");
  other.DeleteProductByKey(true, "P1", "");
  other.Logoff();
  Type(master_, "Price", "99");
  const TProductSave save = work_.UpdateCurrentProduct(master_, true, false, "ann");
  EXPECT_EQ(save.Outcome, TProductSaveOutcome::Deleted);
  EXPECT_FALSE(save.ErrorText.empty());
  // The mark is cleared although nothing was stored, so the sheet does not go on offering a
  // product that is gone, and the count below shows that the save did not bring the row back.
  EXPECT_FALSE(master_.GetModified());
  EXPECT_EQ(Query("SELECT count(*) FROM Master_General WHERE ModelNumber = 'P1'"), "0");
}

TEST_F(ProductSheetWorkTest, TheStatusOfChosenProductsIsSavedAloneKeepingAConcurrentEdit) {
  TRVProductDataGrid fetched;
  for (const char* model : {"P1", "P2", "P3"}) fetched.AddKeyRow(model, "", true);
  ASSERT_EQ(server_.Port().RetrieveMultipleProducts(true, "Master_General", fetched, false), RESULT_OK);
  // A closeout product keeps its product status.
  const int p2 = fetched.FindProduct("P2", "");
  // Changes the fetched grid only. The new word is built from it: the high byte 0x0100 is kept and
  // the 2 added, which gives the 258 expected for P2.
  fetched.SetStatus(p2, 0x0100);
  // Meanwhile another user changes P1's price.
  TRVClientPort other;
  server_.Open(other, "bob", "bob-pw");
  // Comes after the fetch, so the fetched grid still has P1's old price. The 55 survives only if
  // the status grid carries no price.
  test::TChangeReportServer::SaveMaster(other, "P1", "55", "4");
  other.Logoff();

  TRVProductDataGrid status;
  // Status 0 yields no rows at all, so choosing it can never wipe a status.
  EXPECT_EQ(BuildStatusGrid(fetched, {.Status = 0, .UserName = "ann"}, status), 0);  // "No Status"
  ASSERT_EQ(BuildStatusGrid(fetched, {.Status = 2, .UserName = "ann", .NowUtc = 46000}, status), 3);
  EXPECT_EQ(status.ColumnCount(), 5);
  ASSERT_EQ(server_.Port().SetProducts(true, status, 0, 0), RESULT_OK);
  // The inner query sorts by model, so that the joined text can be compared as a whole.
  EXPECT_EQ(Query("SELECT group_concat(ModelNumber || '=' || stdRVStatus || ':' || stdLastAuthor || ':' || Price, ' ') "
                  "FROM (SELECT * FROM Master_General ORDER BY ModelNumber)"),
            "P1=2:ann:55 P2=258:ann:10 P3=2:ann:10");
}

TEST(StatusChangeTest, ALockSetByAnotherUserIsNamedBeforeItIsOverridden) {
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
  grid.AddColumn("Master_General", "stdLastAuthor", dtString);
  // The "*" looks the column up without naming its table.
  const int status = grid.IndexOfColumn("*", "stdRVStatus"), author = grid.IndexOfColumn("*", "stdLastAuthor");
  // A is locked by bob. B's 0x0101 has 1 in its low byte, so it counts as locked as well, and its
  // label includes the second key part. C is alice's own lock and D, with status 2, is not locked.
  struct {
    const char *Model, *Dash;
    int Status;
    const char* Author;
  } rows[] = {{"A", "", 1, "bob"}, {"B", "X", 0x0101, "carl"}, {"C", "", 1, "alice"}, {"D", "", 2, "bob"}};
  for (const auto& r : rows) {
    const int row = grid.AddKeyRow(r.Model, r.Dash, false);
    grid.SetCellInt(status, row, r.Status);
    grid.SetCell(author, row, r.Author);
  }
  EXPECT_EQ(LockedByOthers(grid, "alice"), (std::vector<std::string>{"A", "B (X)"}));
}

TEST(ProductSheetRulesTest, AReselectionLoadsOnlyANewerOrForcedProduct) {
  TRVProduct product;
  product.ModelNumber = "P1";
  product.LastRevised = 10;
  // Equal dates need no load, a shown date of 9 against 10 does, and Force loads either way. Force
  // also reports the same product when P2 is shown instead of P1, as the last row has it. The
  // model is compared without regard to case.
  struct TCase {
    const char* Shown;
    double ShownRevised;
    bool Force, Load, Same;
  } cases[] = {
      {"p1", 10, false, false, true}, {"P1", 9, false, true, true}, {"P1", 10, true, true, true},
      {"P2", 10, false, true, false}, {"P2", 10, true, true, true},
  };
  for (const TCase& c : cases) {
    // Starts as the opposite of the expected value, so the check fails if the function leaves its
    // output unset.
    bool same = !c.Same;
    EXPECT_EQ(ProductNeedsLoad(product, c.Shown, "", c.ShownRevised, c.Force, same), c.Load) << c.Shown;
    EXPECT_EQ(same, c.Same) << c.Shown;
  }
}

TEST(ProductSheetRulesTest, TheMasterIsEditedOnlyWithARightsEntryThatAllowsIt) {
  TRVUserDef user;
  EXPECT_FALSE(MayEditMaster(user, "Alpha", 0));  // no entry: no rights
  ASSERT_GE(user.Rights.AddDatabase("Alpha"), 0);
  EXPECT_TRUE(MayEditMaster(user, "Alpha", srView | srEdit));
  EXPECT_FALSE(MayEditMaster(user, "Alpha", srView));
  // The user's own switch wins over the sheet rights: the same srView | srEdit that passed above
  // is now refused.
  user.AllowMasterEdit = false;
  EXPECT_FALSE(MayEditMaster(user, "Alpha", srView | srEdit));
  EXPECT_TRUE(SheetEditable(srView | srEdit));
  // srObsolete blocks editing even when srEdit is present.
  EXPECT_FALSE(SheetEditable(srView | srEdit | srObsolete));
}

}  // namespace
}  // namespace rv
