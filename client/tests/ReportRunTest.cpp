/*
 * Drives a report from the choice of products to its finished output, with a fake host in place of
 * the window. PrepareAndRunReport gets the products from the host, has them fetched into a grid
 * and runs the report's script, whose queries go back through the host. RunReportByPreference adds
 * the output to a file and asks for the file name first. The fake counts and logs the calls it
 * receives, and the tests judge a run by these records and by the cells the script wrote.
 */
#include "client/ReportRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/data/ProductDataGrid.h"
#include "output/excel/ReportFileOutput.h"
#include "output/reports/RVReportOutputUI.h"
#include "output/reports/RVScriptableReports.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Records what the run asks of the window; the fetch fills a price column.
class TFakeReportHost : public TReportRunHost {
public:
  bool shows = true;
  bool selectOk = true;
  // B200 with dash 1 is also the product on screen. It stands second here, so its row index 1 can
  // be told from a default of 0.
  TProductKeys chosen{{"A100", ""}, {"B200", "1"}};
  std::string refusal;  // the query's error, empty to answer
  std::vector<std::string> warnings, queries, log;
  // busy is a balance and not a count of calls: it returns to 0 when each switch to busy has been
  // matched by a switch back.
  int fetches = 0, busy = 0;

  // The keys are filled in even when shows is false, so a run that ignored the answer would go on
  // with B200 instead of stopping.
  bool CurrentProduct(std::string& model, std::string& dash) override {
    model = "B200";
    dash = "1";
    return shows;
  }
  void Warn(const std::string& caption, const std::string& text) override { warnings.push_back(caption + "|" + text); }
  bool SelectProducts(TProductKeys& keys) override {
    log.push_back("select");
    keys = chosen;
    return selectOk;
  }
  std::string DatabaseName() override { return "Demo"; }
  std::string MainTable() override { return "Retail_A"; }
  std::vector<std::string> PictureFields() override { return {"Front"}; }
  // The price is made from the row's own model number, so a cell such as "A100$" proves which
  // product it was fetched for.
  void FetchProducts(TRVProductDataGrid& grid) override {
    ++fetches;
    const int price = grid.IndexOfColumn("Retail_A", "Price");
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(price, row, grid.GetModelNumber(row) + "$");
  }
  void ApplyBatchOverrides(TRVProductDataGrid&) override { log.push_back("overrides"); }
  // The query is recorded before a refusal is thrown. Otherwise one row is added whatever the SQL
  // says, which is the 1 that g.RowCount puts into the cells.
  void RunQuery(const std::string& database, const std::string& sql, TRVDataGrid& grid) override {
    queries.push_back(database + ":" + sql);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    grid.AddColumn("", "N", dtString);
    grid.AddRow({"7"}, true);
  }
  void GetStandardFields(const TRVDataGrid&, TRVDataGrid& result) override { result.AddRow({"s"}, true); }
  void SetBusy(bool on) override { busy += on ? 1 : -1; }
  // The percentage is cut to a whole number for the log. A call with an empty text and -1 ends the
  // progress and shows up as "@-1".
  void Progress(const std::string& text, double percent) override {
    log.push_back(text + "@" + std::to_string(static_cast<int>(percent)));
  }
  TRVQuoteInfo* QuoteInfo() override { return nullptr; }
  TRVAddressList* Companies() override { return nullptr; }
  TRVAddressList* Contacts() override { return nullptr; }
};

class ReportRunTest : public ::testing::Test {
protected:
  // The script writes a cell for each product from three sources: the fetched price, the row count
  // of its own query and InputRow. For the chosen products that gives "A100$ 1 1" and "B200$ 1 1",
  // with InputRow the same in both rows.
  void SetUp() override {
    report_.Title = "Prices";
    report_.DataNames = {"Price", "Master_General.stdProductName"};
    report_.Script = {"Report.AddColumn(\"c\", 1, 0, \"\")",
                      "g = CreateDataGrid()",
                      "Report.RunQuery(\"SELECT COUNT(*) FROM Products\", g)",
                      "For i = 0 To dgData.RowCount - 1",
                      "  Report.AddRow",
                      "  Report.SetDataByIndex(0, dgData.GetData(i, \"Price\", 0) & \" \" & g.RowCount & \" \" & InputRow)",
                      "Next"};
  }
  // Each row ends in a semicolon, so a report without rows gives an empty string.
  std::string Cells() const {
    std::string out;
    for (int row = 0; row < report_.RowCount(); ++row) out += report_.CellText(row, 0) + ";";
    return out;
  }
  TFakeReportHost host_;
  TRVScriptableReport report_;
};

TEST_F(ReportRunTest, ChosenProductsAreFetchedAndQueriedThroughTheSession) {
  ASSERT_TRUE(PrepareAndRunReport(host_, report_));
  EXPECT_EQ(Cells(), "A100$ 1 1;B200$ 1 1;") << "the row of the product on screen is the input row";
  EXPECT_EQ(host_.queries, (std::vector<std::string>{"Demo:SELECT COUNT(*) FROM Products"}));
  EXPECT_EQ(host_.fetches, 1);
  EXPECT_EQ(host_.busy, 0) << "every hourglass is taken back";
  EXPECT_EQ(host_.log.back(), "@-1") << "the progress ends";
}

TEST_F(ReportRunTest, NothingRunsWithoutProducts) {
  // This option makes the run ask for the product on screen instead of opening the selection; with
  // none shown, it has to warn and stop.
  report_.Options |= ReportOptionBit(roSingleItemReport);
  host_.shows = false;
  EXPECT_FALSE(PrepareAndRunReport(host_, report_));
  ASSERT_EQ(host_.warnings.size(), 1u);
  EXPECT_EQ(host_.warnings[0],
            "Cannot Create Prices|<Bfs9>Could not create Prices report<><fs9>You must select a product before creating "
            "this report.");

  // With the bit taken away the second run goes through the selection. The fetch count covers both
  // runs, so 0 clears them both.
  report_.Options &= ~ReportOptionBit(roSingleItemReport);
  host_.selectOk = false;
  EXPECT_FALSE(PrepareAndRunReport(host_, report_));
  EXPECT_EQ(host_.fetches, 0) << "a cancelled selection fetches nothing";
}

TEST_F(ReportRunTest, SingleItemAndNoProductReports) {
  report_.Options |= ReportOptionBit(roSingleItemReport) | ReportOptionBit(roNeedPictures);
  ASSERT_TRUE(PrepareAndRunReport(host_, report_));
  // The grid now holds one product, so the same B200 has the input row 0 instead of 1.
  EXPECT_EQ(Cells(), "B200$ 1 0;");
  EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), "select"), 0);

  // The assignment drops the bits set above. The report object is reused, so its old row must be
  // gone, and the fetch count stays at the 1 from the first run.
  report_.Options = ReportOptionBit(roNoProductsNeeded);
  ASSERT_TRUE(PrepareAndRunReport(host_, report_));
  EXPECT_EQ(Cells(), "") << "no product rows";
  EXPECT_EQ(host_.fetches, 1) << "nothing more was fetched";
}

TEST_F(ReportRunTest, RefusedQueryStopsWithTheServersText) {
  host_.refusal = "Only reading statements may be run.";
  // The message is searched rather than compared, which leaves room for words added around the
  // server's text on its way through the script. The checks after the block show that busy state
  // and progress are also ended when the run throws.
  try {
    PrepareAndRunReport(host_, report_);
    FAIL() << "the refusal must reach the window";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Only reading statements may be run."), std::string::npos) << e.what();
  }
  EXPECT_EQ(host_.busy, 0);
  EXPECT_EQ(host_.log.back(), "@-1");
}

// The save dialog answered by the test; messages are kept.
class TAnsweringUI : public TReportOutputUI {
public:
  // An empty name stands for a cancelled dialog.
  std::string file;
  std::vector<std::string> messages;
  std::string AskSaveFileName(const TReportFileRequest&) override { return file; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string& text) override { messages.push_back("error " + text); }
  void SetBusy(bool) override {}
};

TEST_F(ReportRunTest, FileOutputAsksForTheFileBeforeAnythingRuns) {
  // The test keeps its own share of the object, so it can change the answer between runs and read
  // the messages afterwards.
  auto ui = std::make_shared<TAnsweringUI>();
  SetReportOutputUI(ui);
  SetReportExcelOutput(ReportWorkbookOutput(false));
  for (int preference : {1, 2}) {
    SCOPED_TRACE(preference);
    RunReportByPreference(host_, report_, preference);
    EXPECT_EQ(host_.fetches, 0) << "a cancelled save dialog fetches nothing";
    EXPECT_TRUE(host_.log.empty());
  }
  test::TempFolder dir;
  ui->file = dir.path() + "/prices.pdf";
  RunReportByPreference(host_, report_, 2);
  EXPECT_EQ(host_.fetches, 1);
  EXPECT_EQ(ui->messages, (std::vector<std::string>{"Report complete."}));
  // The trailing "-" makes pdftotext write to standard output. Error output is joined to it, so a
  // missing tool or an unreadable file shows in the failure text.
  const std::string text = test::RunCommand("pdftotext " + test::ShellQuote(ui->file) + " - 2>&1").output;
  EXPECT_NE(text.find("A100$"), std::string::npos) << text;

  ui->file = dir.path() + "/prices.xlsx";
  RunReportByPreference(host_, report_, 1);
  const std::string cells = test::RunCommand("/usr/bin/python3 -c \"import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); "
                                             "print([c.value for r in wb.active.iter_rows() for c in r])\" " +
                                             test::ShellQuote(ui->file) + " 2>&1").output;
  EXPECT_NE(cells.find("B200$ 1 1"), std::string::npos) << cells;
  // Both settings outlive the test body, so they are taken back before another test in the same
  // program runs.
  SetReportOutputUI(nullptr);
  SetReportExcelOutput({});
}

TEST(ReportGrid, DataNamesAndPictureColumns) {
  TRVScriptableReport report;
  report.DataNames = {"Price", "Master_General.stdProductName"};
  report.Options |= ReportOptionBit(roNeedPictures);
  TRVProductDataGrid grid;
  BuildReportGrid(report, "Retail_A", {"Front", "Back"}, grid);
  EXPECT_GE(grid.IndexOfColumn("Retail_A", "Price"), 0);
  EXPECT_GE(grid.IndexOfColumn("Master_General", "stdProductName"), 0);
  EXPECT_GE(grid.IndexOfColumn("Picture", "Back"), 0);
  // Two key columns, the two data names and one column for each of the two pictures. A data name
  // without a table, such as "Price", goes to the main table passed in.
  EXPECT_EQ(grid.ColumnCount(), 6);
}

}  // namespace
}  // namespace rv
