// The set-up of the product selection with a host standing in for the main
// window: candidates, availability, pre-checks and the cost queries of the
// create/modify purpose, whose SELECT is run in sqlite3 on a small database.
#include <gtest/gtest.h>

#include <fstream>

#include "client/ClientError.h"
#include "client/SelectProductsSetup.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Stands in for the main window: a test fills the public fields, the overrides answer from them,
// and queries, warnings and review calls are kept for checking. The active and the retailer sheet
// are the same object here, and batch overrides return their value unchanged.
class TSetupHost : public TSelectSetupHost {
public:
  TRVProductList List;
  std::vector<TRVModelDash> Batch;
  TSelectSheetFacts Master{"Master", "MasterProducts", {}, {}};
  TSelectSheetFacts Sheet{"Shop Sheet", "ShopProducts", {}, {}};
  std::vector<std::string> Queries;
  std::vector<std::string> Warnings;
  // Answers per table: rows of model, dash and the queried fields.
  std::map<std::string, std::vector<std::vector<std::string>>> Rows;
  bool Reviewing = false;
  std::vector<TRVProduct> Review;
  bool ReviewCancelled = false;
  TRVProduct Selected;

  void LogProcess(const std::string&) override {}
  void RefreshProductLists() override {}
  const TRVProductList& CurrentProducts() override { return List; }
  std::vector<TRVModelDash> BatchProducts() override { return Batch; }
  std::string BatchOverrideValue(const TRVProduct&, const std::string&, const std::string& value) override {
    return value;
  }
  TSelectSheetFacts MasterSheet() override { return Master; }
  TSelectSheetFacts ActiveSheet() override { return Sheet; }
  TSelectSheetFacts RetailerSheet() override { return Sheet; }
  bool TreeIsMaster() override { return false; }
  // Plays the database by looking for the quoted master table name in the SQL. The columns are the
  // two keys and then the linked cost fields in the order LinkedCostFields gives, so the values in
  // Rows must follow that order. A table without an entry answers with no rows.
  int RunQuery(const std::string& sql, TRVDataGrid& grid) override {
    Queries.push_back(sql);
    const bool master = sql.find("\"MasterProducts\"") != std::string::npos;
    const TSelectSheetFacts& facts = master ? Master : Sheet;
    grid.AddColumn("", "ModelNumber", dtString);
    grid.AddColumn("", "DashCode", dtString);
    for (const std::string& field : LinkedCostFields(facts, master)) grid.AddColumn("", field, dtString);
    for (const auto& values : Rows[facts.MainTable]) grid.AddRow(values, true);
    return 2000;
  }
  bool ReviewShowing() override { return Reviewing; }
  std::vector<TRVProduct> ReviewProducts() override { return Review; }
  void CancelReview() override { ReviewCancelled = true; }
  void SetReviewForBuyer(bool forBuyer) override { ForBuyer = forBuyer ? 1 : 0; }
  int ForBuyer = -1;  // -1: never told
  TRVProduct SelectedProduct() override { return Selected; }
  void ShowWarning(const std::string& caption, const std::string&) override { Warnings.push_back(caption); }
};

// InList marks the product as already created in the sheet; the dash code stays empty.
TRVProduct Made(const std::string& model, bool inList) {
  TRVProduct p(model, "", "Name " + model);
  p.InList = inList;
  return p;
}

// Purpose 0 is refused when nothing has been created yet, purpose 13 when nothing is left to
// create. For purpose 12 a created product is not enough: the sheet must also link a cost field. A
// refusal shows one warning and an available selection none.
TEST(SelectProductsSetupTest, AvailabilityPerPurpose) {
  struct TCase {
    int Purpose;
    bool AnyCreated, AnyUncreated, CostLinks;
    bool Available;
  } cases[] = {
      {0, true, false, false, true},   {0, false, true, false, false}, {13, true, false, false, false},
      {13, true, true, false, true},   {12, true, false, true, true},  {12, true, false, false, false},
      {12, false, false, false, false},  // an empty candidate list
  };
  for (const TCase& c : cases) {
    TSetupHost host;
    if (c.AnyCreated) host.List.AddCopy(Made("A", true));
    if (c.AnyUncreated) host.List.AddCopy(Made("B", false));
    if (c.CostLinks) host.Sheet.Links = {"Cost_FOB"};
    TSelectSetup setup;
    PrepareSelectProducts(host, c.Purpose, false, setup);
    EXPECT_EQ(setup.Available, c.Available) << "purpose " << c.Purpose;
    EXPECT_EQ(host.Warnings.size(), c.Available ? 0u : 1u);
  }
}

TEST(SelectProductsSetupTest, CandidatesAndPreChecks) {
  TSetupHost host;
  for (const char* m : {"A", "B", "C"}) host.List.AddCopy(Made(m, true));
  // The batch names its products in lower case and still finds B and C, so the match ignores case.
  // A is not in the batch, yet it is handed on as the current product.
  host.Batch = {{"b", ""}, {"c", ""}};
  host.Selected = Made("A", true);
  TSelectSetup setup;
  PrepareSelectProducts(host, 11, true, setup);
  ASSERT_EQ(setup.Products.Count(), 2);
  EXPECT_TRUE(setup.Products.GetItem(0)->Checked);
  EXPECT_EQ(setup.Current.ModelNumber, "A");
  // An empty batch offers the whole list; a running review pre-checks its
  // products and is cancelled.
  host.Batch.clear();
  host.Reviewing = true;
  TRVProduct reviewed = Made("C", true);
  reviewed.ReviewState = 1;
  host.Review = {reviewed};
  // The same setup object is used again: three products and an empty current model show that
  // nothing from the first call is left in it.
  PrepareSelectProducts(host, 4, true, setup);
  ASSERT_EQ(setup.Products.Count(), 3);
  EXPECT_FALSE(setup.Products.GetItem(0)->Checked);
  EXPECT_TRUE(setup.Products.Find("C", "")->Checked);
  EXPECT_EQ(setup.Products.Find("C", "")->ReviewState, 1);
  EXPECT_TRUE(host.ReviewCancelled);
  EXPECT_TRUE(setup.Current.ModelNumber.empty());
  // This purpose ends in an exception and not in a warning with Available set to false.
  EXPECT_THROW(PrepareSelectProducts(host, 14, false, setup), ERVClientError);
}

// Purposes 0, 2, 4 and 16 pass the flag on. For 5, 7 and 17 the caller asks for true and the host
// must be told false. The expected 0 means told false, which differs from the -1 of a host never
// told, and a new host per case keeps an earlier answer from showing through.
TEST(SelectProductsSetupTest, OnlyTheOutputsAndTheReviewHandOnOutputForTheBuyer) {
  struct TCase {
    int Purpose;
    bool OutputForBuyer;
    int Handed;
  } cases[] = {{0, true, 1}, {2, true, 1}, {4, true, 1}, {16, true, 1}, {3, false, 0},
               {5, true, 0}, {7, true, 0}, {17, true, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Purpose);
    TSetupHost host;
    host.List.AddCopy(Made("A", true));
    TSelectSetup setup;
    PrepareSelectProducts(host, c.Purpose, c.OutputForBuyer, false, setup);
    EXPECT_EQ(host.ForBuyer, c.Handed);
  }
  // The set-up of a command that is no output tells the side bar so.
  TSetupHost host;
  TSelectSetup setup;
  PrepareSelectProducts(host, 8, false, setup);
  EXPECT_EQ(host.ForBuyer, 0);
}

// With no cost field linked there is nothing to modify, so the purpose is changed to plain
// creation in the setup and no query is run. A caller has to go on with setup.Purpose and not with
// the purpose it passed in.
TEST(SelectProductsSetupTest, CreateModifyWithoutCostLinksBecomesCreate) {
  TSetupHost host;
  host.List.AddCopy(Made("A", false));
  TSelectSetup setup;
  PrepareSelectProducts(host, kPurposeCreateModify, false, setup);
  EXPECT_EQ(setup.Purpose, kPurposeCreate);
  EXPECT_TRUE(host.Queries.empty());
}

TEST(SelectProductsSetupTest, CostsComeFromBothTables) {
  TSetupHost host;
  host.List.AddCopy(Made("A", true));
  host.List.AddCopy(Made("B", false));
  host.Master.Links = {"Cost_FOB", "Cost_Domestic", "Cost_Internal", "stdDecimalPlacesFloat"};
  host.Master.CostFormats = {{"Cost_Internal", {'$', 3, 4}}};
  host.Sheet.Links = {"Cost_FOB", "stdDecimalPlacesCurrency"};
  // After the two keys come the values in the order of the links: A has 1.5 for Cost_FOB, 2 for
  // Cost_Domestic, 0.5 for Cost_Internal and 1 decimal place. The shop's rows are shorter because
  // that sheet links two fields.
  host.Rows["MasterProducts"] = {{"A", "", "1.5", "2", "0.5", "1"}, {"B", "", "3", "4", "0.25", ""}};
  host.Rows["ShopProducts"] = {{"A", "", "9.75", "2"}};
  TSelectSetup setup;
  PrepareSelectProducts(host, kPurposeCreateModify, false, setup);
  ASSERT_EQ(host.Queries.size(), 2u);
  // The sheet's query is the second one and names just the fields that sheet links, so the
  // domestic and internal costs can come from the master table alone.
  EXPECT_EQ(host.Queries[1],
            "SELECT ModelNumber,DashCode,\"Cost_FOB\",\"stdDecimalPlacesCurrency\" FROM \"ShopProducts\" ORDER BY "
            "ModelNumber, DashCode");
  const auto a = setup.Products.Find("A", "");
  const auto b = setup.Products.Find("B", "");
  EXPECT_EQ(a->CostFOB, "9.75");  // created: the sheet's cost wins
  EXPECT_EQ(a->CostInternal, "0.5");
  EXPECT_EQ(a->DecimalPlacesFloat, 1);
  EXPECT_EQ(a->DecimalPlacesCurrency, 2);
  // B is not created in the sheet and has no row there, so the master's costs stand.
  EXPECT_EQ(b->CostFOB, "3");
  EXPECT_EQ(b->CostDomestic, "4");
  // Slot 2 is the one for Cost_Internal and carries the format set for that field above.
  EXPECT_EQ(setup.Slots[2], (TCostSlot{'$', 3, 4}));
}

TEST(SelectProductsSetupTest, TheCostQueryRunsAndAHostileTableIsRefused) {
  test::TempFolder temp("rv_costquery_");
  const std::string db = temp / "products.db";
  // B is inserted before A, so the expected output can come out right only through the ORDER BY of
  // the built query.
  const std::string schema =
      "CREATE TABLE \"Chairs\"(ModelNumber TEXT, DashCode TEXT, Cost_FOB TEXT, stdDecimalPlacesFloat TEXT);"
      "INSERT INTO \"Chairs\" VALUES('B','','2','1'),('A','X','1.5','');"
      "CREATE TABLE y(a);";
  ASSERT_EQ(test::RunCommand("sqlite3 " + test::ShellQuote(db) + " " + test::ShellQuote(schema)).exitCode, 0);
  const std::string sql = BuildCostQuery({"Cost_FOB", "stdDecimalPlacesFloat"}, "Chairs");
  const auto result = test::RunCommand("sqlite3 " + test::ShellQuote(db) + " " + test::ShellQuote(sql));
  EXPECT_EQ(result.exitCode, 0);
  // sqlite3 parts the columns with "|" and prints an empty text as nothing: the first line ends in
  // A's empty decimal places, and the second has B's empty dash between two bars.
  EXPECT_EQ(result.output, "A|X|1.5|\nB||2|1\n");
  EXPECT_THROW(BuildCostQuery({"Cost_FOB"}, "x; DROP TABLE y"), ERVClientError);
  // The table name goes between double quotes in the SQL. A quote inside it would end the name
  // early, and the "--" would turn the rest of the statement into a comment, so such a name raises
  // an error instead of being built in.
  EXPECT_THROW(BuildCostQuery({"Cost_FOB"}, "Chairs\" --"), ERVClientError);
  // The hostile name never reaches the port.
  TSetupHost host;
  host.List.AddCopy(Made("A", false));
  host.Sheet.Links = {"Cost_FOB"};
  host.Sheet.MainTable = "x; DROP TABLE y";
  TSelectSetup setup;
  EXPECT_THROW(PrepareSelectProducts(host, kPurposeCreateModify, false, setup), ERVClientError);
  EXPECT_TRUE(host.Queries.empty());
}

}  // namespace
}  // namespace rv
