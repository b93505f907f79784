// Report scripts run: the report library's members, the names bound per
// run, the query events, the options dialog and the step budget; custom
// reports running their generated script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "output/reports/RVCustomReportFromSheet.h"
#include "output/reports/RVCustomReports.h"
#include "output/reports/RVReportLibrary.h"
#include "output/reports/RVScriptableReports.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"

namespace rv {
namespace {

// Runs a list of script lines over a product grid. SetUp creates the stdProductName column before
// any product is added, since AddProduct looks it up to store the name. The report and the grid
// last for the whole test, so repeated runs show what Run resets.
class ReportScript : public ::testing::Test {
protected:
  // Runs the lines as the report's script over the product grid.
  void RunLines(const std::vector<std::string>& lines, int inputRow = 0) {
    report_.Script = lines;
    // The first argument is what the script sees as DBName. The null ones leave their names
    // unbound, QuoteInfo among them.
    report_.Run("Retail", &products_, nullptr, nullptr, nullptr, inputRow);
  }
  void AddProduct(const std::string& model, const std::string& dash, const std::string& name) {
    const int row = products_.AddKeyRow(model, dash, false);
    products_.SetCell(products_.IndexOfColumn("", "stdProductName"), row, name);
  }
  void SetUp() override { products_.AddColumn("", "stdProductName", dtString); }

  TRVScriptableReport report_;
  TRVProductDataGrid products_;
};

TEST_F(ReportScript, FillsColumnsRowsAndFormattedCells) {
  AddProduct("RVD-1", "A", "Kettle");
  AddProduct("RVD-2", "", "Toaster");
  // The script stores the column indexes that AddColumn returns, c = 0 and n = 1, then adds a row
  // per product. Calls after the loop act on the last row. The final line overwrites the price in
  // row 1, so only row 0 still shows 3.14.
  RunLines({
      "c = Report.AddColumn(\"Price\", 1.5, taRightJustify, \"0.00\")",
      "n = Report.AddColumn(\"Name\", 2, taLeftJustify, \"\")",
      "For i = 0 To dgData.RowCount - 1",
      "  Report.AddRow",
      "  Report.SetDataByIndex(c, Report.FormatColumnData(c, \"3.14159\"))",
      "  Report.SetDataByName(\"name\", dgData.GetData(i, \"stdProductName\", 0))",
      "Next",
      "Report.AddReportText(rsTitle, \"Prices\", DT_CENTER + DT_VCENTER, \"Arial\", 12, fsBold + fsItalic)",
      "Report.NewPage(\"Sheet\", -1)",
      "Report.SetRowColor(255, 0, 0)",
      "Report.MergeCells(0, 0, 1, 0)",
      "Report.EnableColumn(1, False)",
      "Report.SetDataByIndex(0, Report.RowCount & \" \" & Report.IndexOfColumn(\"NAME\") & \" \" & FIELD_NOTES & \" \" & DBName)",
  });
  ASSERT_EQ(report_.Columns.size(), 2u);
  EXPECT_EQ(report_.Columns[0].Caption, "Price");
  EXPECT_DOUBLE_EQ(report_.Columns[0].Width, 1.5);
  EXPECT_EQ(report_.Columns[0].Alignment, taRightJustify);
  EXPECT_FALSE(report_.Columns[1].Enabled);
  ASSERT_EQ(report_.RowCount(), 2);
  EXPECT_EQ(report_.CellText(0, 0), "3.14");
  EXPECT_EQ(report_.CellText(0, 1), "Kettle");
  // Read from left to right: two rows, Name at index 1 found in spite of its case, the constant,
  // and the database name given to Run.
  EXPECT_EQ(report_.CellText(1, 0), "2 1 stdNotes Retail") << "the last row, the bound names";
  ASSERT_EQ(report_.Texts.size(), 1u);
  EXPECT_EQ(report_.Texts[0].Flags, DT_CENTER | DT_VCENTER);
  EXPECT_EQ(report_.Texts[0].Font.Style, unsigned{fsBold | fsItalic});
  ASSERT_EQ(report_.PageBreaks.size(), 1u);
  // The script passed -1 after adding rows, which means the last row; the model gives a break at
  // -1 only while there are none.
  EXPECT_EQ(report_.PageBreaks[0].Row, 1) << "after the last row";
  ASSERT_EQ(report_.RowColors.size(), 1u);
  // Red sits in the low byte, so 255, 0, 0 reads as 0x0000FF.
  EXPECT_EQ(report_.RowColors[0].Color(), 0x0000FFu);
  ASSERT_EQ(report_.MergedCells.size(), 1u);
  // The run also notes the products of the grid in row order, and an empty dash code stays empty.
  EXPECT_EQ(report_.Products,
            (std::vector<std::pair<std::string, std::string>>{{"RVD-1", "A"}, {"RVD-2", ""}}));

  // A second run starts from nothing: no piled-up breaks, merges, colours.
  RunLines({"Report.AddColumn(\"Only\", 1, 0, \"\")"});
  EXPECT_EQ(report_.Columns.size(), 1u);
  EXPECT_EQ(report_.RowCount(), 0);
  EXPECT_TRUE(report_.PageBreaks.empty());
  EXPECT_TRUE(report_.MergedCells.empty());
  EXPECT_TRUE(report_.RowColors.empty());
}

TEST_F(ReportScript, ErrorsPropagateAndKeepWhatWasBuilt) {
  try {
    RunLines({"Report.AddColumn(\"A\", 1, 0, \"\")", "Report.AddRow", "Report.SetDataByName(\"A\", \"kept\")",
              "Report.SetDataByName(\"Missing\", \"lost\")", "Report.AddRow"});
    FAIL() << "an unknown caption must raise";
  } catch (const std::exception& e) {
    // The text is searched for rather than compared, which leaves room for anything the script
    // engine adds around it.
    EXPECT_NE(std::string(e.what()).find("Invalid Report Column: Missing"), std::string::npos) << e.what();
  }
  // One row shows that the script stopped at the bad line: the AddRow after it did not run, while
  // the earlier row and its cell remain.
  ASSERT_EQ(report_.RowCount(), 1);
  EXPECT_EQ(report_.CellText(0, 0), "kept");

  struct TCase {
    std::vector<std::string> script;
    const char* message;
  };
  // An empty message is found in any text, so those cases require only that something was thrown.
  const TCase cases[] = {
      {{"Report.AddColumn(\"A\", 1, 0)"}, ""},                      // wrong argument count: no compile
      {{"Report.SetRowColor(256, 0, 0)"}, "colour byte"},          // not a byte
      {{"Report.AddColumn(\"A\", 1, 7, \"\")"}, "not an alignment"},
      {{"Report.RunQuery(\"SELECT 1\", \"grid\")"}, "not a data grid"},
      {{"x = QuoteInfo.MainTable"}, ""},                            // not bound without a quote
      {{"Do", "Loop"}, ""},                                         // the step budget ends it
  };
  // A small budget makes the endless Do loop end quickly, while the other scripts stay far below
  // it.
  report_.StepBudget = 100000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.script.front());
    try {
      RunLines(c.script);
      // ADD_FAILURE neither throws nor returns, so the remaining cases still run.
      ADD_FAILURE() << "raised nothing";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ReportScript, InputRowQueriesAndOptions) {
  const std::vector<std::string> showRow = {"Report.AddColumn(\"r\", 1, 0, \"\")", "Report.AddRow",
                                            "Report.SetDataByIndex(0, InputRow)"};
  RunLines(showRow, -1);
  EXPECT_EQ(report_.CellText(0, 0), "0") << "InputRow -1 binds 0";
  RunLines(showRow, 3);
  EXPECT_EQ(report_.CellText(0, 0), "3");

  // Without a query handler the grid stays as it was.
  const std::vector<std::string> query = {
      "g = CreateDataGrid()", "Report.RunQuery(\"SELECT Name FROM Products\", g)",
      "Report.GetStdFields(dgData, g)", "Report.AddColumn(\"n\", 1, 0, \"\")", "Report.AddRow",
      "Report.SetDataByIndex(0, g.RowCount & \" \" & Report.ShowOptionsDlg(100, 100) & \" \" & "
      "Report.GetTaskParam(\"Since\") & \"|\" & Report.GetTaskParam(\"None\"))"};
  RunLines(query);
  EXPECT_EQ(report_.CellText(0, 0), "0 0 |") << "no handler, no GUI lines";

  std::vector<std::string> sqls;
  report_.DatabaseName = "Retail";
  // The handler fills the script's own grid through the reference. Its two rows and the one added
  // by the standard-fields handler make the 3 seen below.
  report_.OnRunQuery = [&](TRVReport& sender, const std::string& sql, TRVDataGrid& grid) {
    EXPECT_EQ(&sender, &report_);
    sqls.push_back(sql);
    grid.AddColumn("", "Name", dtString);
    grid.AddRow({"Kettle"}, true);
    grid.AddRow({"Toaster"}, true);
  };
  int stdCalls = 0;
  report_.OnGetStandardFields = [&](TRVReport&, const TRVDataGrid& data, TRVDataGrid& result) {
    EXPECT_EQ(&data, &products_);
    ++stdCalls;
    result.AddRow({"x"}, true);
  };
  // Options: the installed dialog is asked only when there are GUI lines.
  int dialogs = 0;
  // The dialog is installed for all reports and its lambda refers to a local counter, so it has to
  // be removed before the test ends.
  SetReportOptionsDialog([&](TTaskParamList& params, int width, int height) {
    ++dialogs;
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
    // The dialog changes the parameter in place. The script reads Since after ShowOptionsDlg
    // within the same expression, so it already sees the new date.
    params.Find("Since")->Value = "2026-01-01";
    return 1;
  });
  report_.TaskParams.AddParam("Since", "2025-01-01", tptString, true);
  RunLines(query);
  EXPECT_EQ(report_.CellText(0, 0), "3 0 2025-01-01|") << "no GUI lines: 0, nothing shown";
  EXPECT_EQ(dialogs, 0);
  report_.TaskParams.GUILines = {"Since: Edit"};
  RunLines(query);
  // Three rows, the dialog's 1, and the date set in the dialog instead of 2025-01-01.
  EXPECT_EQ(report_.CellText(0, 0), "3 1 2026-01-01|");
  EXPECT_EQ(dialogs, 1);
  // The first run had no handler and the last has not happened yet, so two queries are recorded
  // here.
  EXPECT_EQ(sqls, (std::vector<std::string>{"SELECT Name FROM Products", "SELECT Name FROM Products"}));
  EXPECT_EQ(stdCalls, 2);
  SetReportOptionsDialog(nullptr);
  RunLines(query);
  // Only the row count and the dialog's answer are compared; the date that follows is left open.
  EXPECT_EQ(report_.CellText(0, 0).substr(0, 4), "3 0 ") << "headless: 0";
}

TEST(CustomReportRun, QuotesInTitlesAndHeadersRun) {
  TRVProductDataGrid products;
  products.AddColumn("", "stdProductName", dtString);
  const int row = products.AddKeyRow("D-12", "", false);
  // Quotes appear in the product name, the title, a column heading and the header, because each
  // kind of text has to come through the generated script unchanged.
  products.SetCell(products.IndexOfColumn("", "stdProductName"), row, "12\" Doll \"deluxe\"");

  TRVCustomReport report;
  report.Title = "12\" Doll";
  report.AddColumn("stdProductName", "").Title = "12\" Doll";
  report.AddColumn("ModelNumber", "");
  // The double braces insert a field of the input row, here row 0. The part between the percent
  // signs is run as an expression: four quotes are a string holding one quote, so it yields x
  // followed by a quote.
  report.HeaderText = "Dolls \"12\" {{ stdProductName }} {%\"x\" & \"\"\"\"%}";
  report.Run("Retail", &products, nullptr, nullptr, nullptr, 0);
  // Two columns must exist before their captions and cells are indexed below.
  ASSERT_EQ(report.Columns.size(), 2u);
  EXPECT_EQ(report.Columns[0].Caption, "12\" Doll");
  ASSERT_EQ(report.RowCount(), 1);
  EXPECT_EQ(report.CellText(0, 0), "12\" Doll \"deluxe\"");
  EXPECT_EQ(report.CellText(0, 1), "D-12");
  ASSERT_FALSE(report.Texts.empty());
  EXPECT_EQ(report.Texts[0].Text, "Dolls \"12\" 12\" Doll \"deluxe\" x\"");

  // A run again rebuilds from the settings, not on top of the last run.
  report.Run("Retail", &products, nullptr, nullptr, nullptr, 0);
  // Counts that stay at two columns and one row show that the generated output was replaced, not
  // added to.
  EXPECT_EQ(report.Columns.size(), 2u);
  EXPECT_EQ(report.RowCount(), 1);
}

// Two pages that both show the product name; controls out of tab order.
TEST(CustomReportFromSheet, OneColumnPerFieldInTabOrder) {
  RegisterSheetControlClasses();
  TRVForm sheet;
  sheet.QuoteInfo().Company = "Toys";
  sheet.QuoteInfo().Name = "spring list";
  struct TField {
    const char* name;
    TRVDataType type;
    int tabOrder;
  };
  // The controls are added in the order listed, which differs from their tab order on the first
  // page. The repeated stdProductName, the name with a space and the empty name must not produce
  // columns.
  const std::vector<std::vector<TField>> pages = {
      {{"stdProductName", dtString, 2}, {"Cost_FOB", dtCurrency, 1}, {"IsNew", dtBoolean, 3}},
      {{"Weight", dtFloat, 0}, {"stdProductName", dtString, 1}, {"Bad Name", dtString, 2}, {"", dtString, 3}}};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    TNgGraphicsPage& g = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
    TRVPage& page = sheet.AddPage("Page " + std::to_string(p + 1), &g);
    for (const TField& f : pages[p]) {
      auto edit = std::make_unique<TRvcEdit>();
      edit->RVLink().SetDataName(f.name);
      edit->RVLink().SetDataType(f.type);
      edit->TabOrder = f.tabOrder;
      // The page takes over the control, so edit is empty after this line.
      page.AddControl(std::move(edit));
    }
  }
  sheet.PrepareAfterLoad(true, false);

  TRVCustomReport report;
  // An old column that must be gone afterwards: filling replaces the column list.
  report.AddColumn("Leftover", "");
  FillCustomReportFromSheet(sheet, "toys.rvx", report);
  // The company is put in capitals and the words of the quote's name are capitalised; the two
  // spaces after the colon are part of the expected title.
  EXPECT_EQ(report.Title, "TOYS :  Spring List Custom Report");
  EXPECT_EQ(report.SheetFile, "toys.rvx");
  // The report keeps the address of the sheet, which is declared first and so outlives it.
  EXPECT_EQ(report.Form, &sheet);
  struct TColumn {
    std::string field, format;
    TAlignment alignment;
    bool linked;
  };
  // ModelNumber and DashCode come first, without links. The fields follow page by page in tab
  // order, so Weight, with tab order 0 on page two, still comes after the first page. The data
  // type sets the alignment: numbers right, texts left, booleans centred.
  const std::vector<TColumn> expected = {{"ModelNumber", "", taLeftJustify, false},
                                         {"DashCode", "", taLeftJustify, false},
                                         {"Cost_FOB", "@", taRightJustify, true},
                                         {"stdProductName", "@", taLeftJustify, true},
                                         {"IsNew", "@", taCenter, true},
                                         {"Weight", "@", taRightJustify, true}};
  ASSERT_EQ(report.CustomColumns.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].field);
    EXPECT_EQ(report.CustomColumns[i].FieldName, expected[i].field);
    EXPECT_EQ(report.CustomColumns[i].Format, expected[i].format);
    EXPECT_EQ(report.CustomColumns[i].Alignment, expected[i].alignment);
    EXPECT_EQ(report.CustomColumns[i].Link != nullptr, expected[i].linked);
    // The two key columns have no link, so the name is compared only where one exists.
    if (report.CustomColumns[i].Link) {
      EXPECT_EQ(report.CustomColumns[i].Link->DataName(), expected[i].field);
    }
  }
}

}  // namespace
}  // namespace rv
