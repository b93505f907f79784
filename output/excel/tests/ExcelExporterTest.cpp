// The Excel output filling a template made here (tests/fixtures/template:
// a Quote sheet with a text box, a rectangle, a check box, an option group
// and a drop-down filled from the Lists sheet), read back with Python's
// zipfile and xml.etree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QImage>

#include "core/pictures/Pictures.h"
#include "core/settings/Prefs.h"
#include "ExcelOutputFixture.h"
#include "output/excel/AttachmentReports.h"
#include "output/excel/ExcelExporter.h"
#include "output/reports/RVReports.h"
#include "platform/excel/Package.h"
#include "platform/excel/SpreadsheetBridge.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/SheetEnvironment.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::TemplatePackage;

// The order matters: the grid's columns are added in it, so a row holds the model number, a second
// key cell and then these five values.
const char* const kFields[] = {"Name", "Price", "Lines", "Color", "Notes"};

// A sheet with the fields of kFields, filled from the grid's Product
// columns of the same names.
class FixtureSheet : public IExcelOutputSheet, public ICalculationHost {
public:
  // Gives each field a text link into the Product table, which lets a mapping read it as Q.Name,
  // Q.Price and so on. The links are sorted and merged once, after the last one is added; links_
  // keeps the objects alive.
  FixtureSheet() : Template(TemplatePackage()) {
    for (const char* field : kFields) {
      links_.push_back(std::make_unique<TRVLink>(nullptr));
      TRVLink& link = *links_.back();
      link.SetDataTable("Product");
      link.SetDataName(field);
      link.SetDataType(dtString);
      Links.AddControlLink(&link);
    }
    Links.SortAndMerge();
    Defs.OriginalFilename = "retailer.xlsx";
  }

  std::string Template;
  TRVXLDefinitions Defs;
  TRVControlLinkList Links;
  SheetEnvironment Env;
  std::vector<std::string> Filled;  // the model numbers, in order

  TRVXLDefinitions& ExcelDefinitions() override { return Defs; }
  const std::string& ExcelTemplate() override { return Template; }
  std::string SheetFileName() override { return "/sheets/Retailer Quote.rvs"; }
  // The sheet is its own calculation host, so scripts and translations see the links, environment
  // and limits declared here.
  ICalculationHost& CalculationHost() override { return *this; }
  // Copies the product's row into the links. Every translation evaluated afterwards reads this
  // product until the next call replaces the values.
  void SetQuoteData(TRVProductDataGrid& grid, int row) override {
    Filled.push_back(grid.GetModelNumber(row));
    for (const char* field : kFields) Links.SetData(grid.GetCell(grid.IndexOfColumn("Product", field), row), field, 0);
  }
  TRVControlLinkList* CalcLinks() override { return &Links; }
  const SheetEnvironment& CalcEnvironment() override { return Env; }
  script::Limits CalcLimits() override { return Limits; }
  // Changed by a test that needs a small step budget for scripts.
  script::Limits Limits;

private:
  std::vector<std::unique_ptr<TRVLink>> links_;
};

template <class T>
T& AddCommand(TRVXLPage& page, const std::string& translation, bool multiLine = false) {
  auto command = std::make_unique<T>();
  command->Translation = translation;
  command->IsMultiline = multiLine;
  // The reference is taken before the pointer is moved. Ownership passes to the page but the
  // object stays where it is, so the caller can go on setting its properties.
  T& out = *command;
  page.AddCommand(std::move(command));
  return out;
}

TRVXLCellCommand& Cell(TRVXLPage& page, const char* column, int row, const std::string& translation, bool multi = false) {
  auto& c = AddCommand<TRVXLCellCommand>(page, translation, multi);
  c.Column = column;
  c.Row = row;
  return c;
}

template <class T>
T& Control(TRVXLPage& page, const char* name, const std::string& translation) {
  auto& c = AddCommand<T>(page, translation);
  c.ControlNames.push_back(name);
  return c;
}

// Common ground for the export tests: one mapped page named Quote, an empty product grid with the
// fields of kFields, and separate folders for temporary files, check scripts and results. A test
// adds commands and products, calls Run and reads the saved workbook back through Check.
class ExcelExporterTest : public ::testing::Test {
protected:
  ExcelExporterTest() {
    for (const char* field : kFields) grid.AddColumn("Product", field, dtString);
    exporter.SetTempFolder(temp / "");
    page = &sheet.Defs.GetPage(sheet.Defs.AddPage("Quote"));
  }
  void AddProduct(const std::string& model, const std::string& name, const std::string& price = "1.5",
                  const std::string& lines = "", const std::string& color = "Blue", const std::string& notes = "") {
    // The second cell, the other half of the product's key, stays empty here; tests that need it
    // add their rows to the grid directly.
    grid.AddRow({model, "", name, price, lines, color, notes});
  }
  // Exports the whole grid with the first product's model number as the header product, or with an
  // empty one when the grid has no rows. Without a file name the result goes to out.
  bool Run(std::uint8_t options = 0, const std::string& file = {}) {
    return exporter.Execute(sheet, grid, grid.RowCount() ? grid.GetModelNumber(0) : "", "", options,
                            file.empty() ? out : file);
  }
  // Runs the Python lines against the workbook and returns what they print, so the expectations
  // look at the stored package rather than at the exporter's own view of it.
  std::string Check(const std::string& file, const std::string& body) { return test::CheckWorkbook(scripts, file, body); }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }

  test::TempFolder temp{"xlout"};
  test::TempFolder scripts{"xlcheck"};
  test::TempFolder target{"xltarget"};
  // Built from target, which must therefore stay declared above it.
  std::string out = target / "retailer.xlsx";
  FixtureSheet sheet;
  TRVProductDataGrid grid;
  TRVExcelExporter exporter;
  TRVXLPage* page = nullptr;
};

// Sends two products through every kind of command. Each gets its own copy of the Quote sheet,
// named after its model, while the Lists sheet that feeds the drop-down stays single.
TEST_F(ExcelExporterTest, EveryProductFillsItsOwnCopyOfTheTemplateSheets) {
  Cell(*page, "B", 1, "Q.Name");
  Cell(*page, "B", 3, "Q.Price & \" per \" & Q.Name");  // two product fields
  Cell(*page, "A", 1, "NULL");                           // leaves the template's text
  Cell(*page, "A", 2, "\"\"");                           // clears it
  Cell(*page, "C", 2, "Q.Lines '|2");                    // the second line only
  Cell(*page, "C", 3, "Q.Lines '|3");                    // a line that does not exist
  Cell(*page, "D", 1, "\"=SUM(1,2)\"");                  // the designer's formula
  Cell(*page, "D", 2, "Q.Price");                        // typed entry: a number
  Control<TRVXLCheckboxCommand>(*page, "Check Box 3", "\"Y\"");
  Control<TRVXLRadioButtonCommand>(*page, "Option Button 5", "\"True\"");
  Control<TRVXLListboxCommand>(*page, "Drop Down 6", "Q.Color");
  Control<TRVXLTextBoxCommand>(*page, "TextBox 1", "Q.Notes");
  Control<TRVXLRectangleCommand>(*page, "Rectangle 2", "Q.Name");
  // Two halves of different letters, so the length of 600 together with the count of 300 x shows
  // that the text box got the text whole, neither cut nor repeated.
  const std::string notes = std::string(300, 'x') + std::string(300, 'y');
  // The colour carries blanks and the wrong case on purpose: " green " must still select the
  // second entry of the list, and "BLACK" below the fourth. The linked cell J3 has to show the
  // same number as the control.
  AddProduct("M-1", "Bike", "12.5", "first\r\nsecond\r\nthird", " green ", notes);
  AddProduct("M-2", "Lamp", "3", "only", "BLACK", notes);
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  EXPECT_TRUE(exporter.Errors.empty()) << Joined(exporter.Errors);
  EXPECT_EQ(exporter.SavedFiles, std::vector<std::string>{out});
  EXPECT_EQ(Check(out, R"(
print([n for n, p in sheets()])
for s in ('M_1_Quote', 'M_2_Quote'):
    print(*[cell(s, r) or None for r in ('B1', 'B3', 'A1', 'A2', 'C2', 'C3', 'D1', 'D2')])
    print(ctrl(s, 'Check Box 3').get('checked'), ctrl(s, 'Option Button 4').get('checked'),
          ctrl(s, 'Option Button 5').get('checked'), ctrl(s, 'Drop Down 6').get('sel'), cell(s, 'J3'))
    t = shape_text(s, 'TextBox 1')
    print(len(t), t.count('x'), shape_text(s, 'Rectangle 2'))
)"),
            "['M_1_Quote', 'M_2_Quote', 'Lists']\n"
            "Bike 12.5 per Bike Model None second third =SUM(1,2) 12.5\n"
            "Checked None Checked 2 2\n"
            "600 300 Bike\n"
            "Lamp 3 per Lamp Model None None None =SUM(1,2) 3\n"
            "Checked None Checked 4 4\n"
            "600 300 Lamp");
  // Only the log stays behind in the temporary folder.
  std::vector<std::string> left;
  // The folder is listed after the export, so a working file left behind would appear next to the
  // log.
  for (const auto& e : fs::directory_iterator(temp.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Debug.txt"});
  const std::string log = ReadWholeFile(temp / "Debug.txt");
  for (const char* line : {"Initializing Excel\r\n", "Is Excel Running?: 0\r\n", "Excel Loading Template\r\n",
                           "Starting Product: M-2\r\n", "Renamed Sheet: M_1_Quote\r\n", "Excel Output Completed\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Product data must not turn into a formula, whereas text written in the mapping itself may be
// one. Both read back with their leading "=", so comparing texts cannot tell them apart; the test
// therefore looks for the f element, where a cell stores its formula.
TEST_F(ExcelExporterTest, ProductTextBeginningWithEqualsStaysText) {
  Cell(*page, "B", 1, "Q.Name");
  Cell(*page, "B", 2, "\"=1+1\"");
  AddProduct("M-1", "=HYPERLINK(\"http://127.0.0.1/\")");
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, R"(
c = [c for c in xml(part('Quote')).iter(M + 'c') if c.get('r') == 'B1'][0]
print(c.find(M + 'f') is None, cell('Quote', 'B1'), cell('Quote', 'B2'))
)"),
            "True =HYPERLINK(\"http://127.0.0.1/\") =1+1");
}

// Checks how products are spread over files. With ten quotes per file, 25 products give 001-010,
// 011-020 and 021-025. With a file per product the name takes both key cells, and the slash of
// "12/34" becomes "_". A limit of -1 leaves the products in one file.
TEST_F(ExcelExporterTest, FileNamesOfBatchesAndProducts) {
  Cell(*page, "B", 1, "Q.Name");
  const struct {
    const char* label;
    int maxQuotes;
    std::uint8_t options;
    std::vector<std::string> models;
    std::vector<std::string> files;
  } cases[] = {
      {"ten per file", 10, 0, {}, {"retailer_001-010.xlsx", "retailer_011-020.xlsx", "retailer_021-025.xlsx"}},
      {"one per product", -1, kExcelFilePerProduct, {"A1", "12/34"}, {"retailer_A1_B.xlsx", "retailer_12_34_B.xlsx"}},
      {"single file", -1, 0, {"A1", "A2"}, {"retailer.xlsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    grid.ClearRows();
    // A case without models of its own gets 25 generated products, enough for two full files and a
    // partly filled third.
    if (c.models.empty())
      for (int i = 1; i <= 25; ++i) grid.AddRow({"P" + std::to_string(i), "", "n", "1", "", ""});
    for (const std::string& m : c.models) grid.AddRow({m, "B", "n", "1", "", ""});
    sheet.Defs.MaxQuotesPerFile = c.maxQuotes;
    // A fresh folder for each case, so the listing holds that case's files and no others.
    test::TempFolder folder("xlnames");
    ASSERT_TRUE(Run(c.options, folder / "retailer.xlsx")) << Joined(exporter.Errors);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder.path())) files.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(files.begin(), files.end());
    std::vector<std::string> want = c.files;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(files, want);
  }
  // Without a file name the workbook goes to the temporary folder.
  grid.ClearRows();
  // With an empty file name the result's name is not known beforehand; it is taken from
  // SavedFiles, and only its folder is compared.
  AddProduct("M-1", "Bike");
  sheet.Defs.MaxQuotesPerFile = -1;
  ASSERT_TRUE(exporter.Execute(sheet, grid, "M-1", "", 0, ""));
  ASSERT_EQ(exporter.SavedFiles.size(), 1u);
  EXPECT_EQ(fs::path(exporter.SavedFiles[0]).parent_path(), fs::path(temp.path()));
  EXPECT_EQ(Check(exporter.SavedFiles[0], "print(cell('Quote', 'B1'))"), "Bike");
}

// Both products share one long model number, so their sheet names are the same once cut to 31
// characters. One keeps the cut name; the other gives up four more characters to make room for "
// (2)": 27 + 4 = 31.
TEST_F(ExcelExporterTest, LongSheetNamesAreCutAndMadeUnique) {
  Cell(*page, "B", 1, "Q.Name");
  const std::string model = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234/56789";  // 37 characters
  grid.AddRow({model, "1", "first", "1", "", ""});
  grid.AddRow({model, "2", "second", "1", "", ""});
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print([n for n, p in sheets()])"),
            "['ABCDEFGHIJKLMNOPQRSTUVWXYZ0 (2)', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ01234', 'Lists']");
  // Slash, colon and asterisk are replaced one for one, while the blank and the parentheses stay.
  EXPECT_EQ(SafeSheetName("a/b:c (d)*"), "a_b_c (d)_");
}

// One column by two rows makes two blocks to a sheet, the second three rows below the first, at
// row 13. M-1 sits alone because the script asks for a new sheet at M-2; M-3 fills up that sheet,
// so M-4 opens a third and M-5 joins it. The newest sheet comes first in the workbook.
TEST_F(ExcelExporterTest, MultiLinePagesFillBlocksAndStartNewSheets) {
  page->ColCount = 1;
  page->RowCount = 2;
  page->RowOffset = 3;
  Cell(*page, "B", 1, "Q.Name");                 // common: the header product
  Cell(*page, "A", 10, "Q.Name", true);          // one block per product
  Cell(*page, "B", 10, "Q.Price & \"!\"", true);
  // Runs before each product's data is written and sees that product's fields, so only M-2, named
  // "start", sets the flag.
  page->OnBeforeDataScript = "IF Q.Name = \"start\" THEN NeedNewPage = True";
  AddProduct("M-1", "one");
  AddProduct("M-2", "start");  // would share the sheet of M-1: starts one
  AddProduct("M-3", "three");
  AddProduct("M-4", "four");
  AddProduct("M-5", "five");
  // The header product is M-1, which is why B1 reads "one" on all three sheets.
  ASSERT_TRUE(Run(kExcelMultiLine)) << Joined(exporter.Errors);
  EXPECT_TRUE(exporter.Errors.empty()) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, R"(
names = [n for n, p in sheets()]
print(names)
for s in names[:-1]:
    print(s, cell(s, 'B1'), cell(s, 'A10'), cell(s, 'B10'), cell(s, 'A13'), cell(s, 'B13'))
)"),
            "['M_4_Quote', 'M_2_Quote', 'M_1_Quote', 'Lists']\n"
            "M_4_Quote one four 1.5! five 1.5!\n"
            "M_2_Quote one start 1.5! three 1.5!\n"
            "M_1_Quote one one 1.5! None None");
}

TEST_F(ExcelExporterTest, TheOffsetRoutinePlacesBlocksAndTheOpenRoutineRunsFirst) {
  // Two blocks side by side, placed by the page's own offset routine.
  page->ColCount = 2;
  page->RowCount = 1;
  // For the second block Col is 2 and XOffset 3, which moves the command's column A to D; the row
  // stays at 10. ItemNum counts the products from 1, giving "#1" and "#2".
  page->MultiLineScript = "XOffset = 3 * (Col - 1)\r\nYOffset = 0";
  Cell(*page, "A", 10, "Q.Name & \" #\" & ItemNum", true);
  // Writes to a cell no command touches, so its text in the result shows that the routine ran and
  // that its change was kept through the filling.
  sheet.Defs.OnAfterOpenScript = "excel.SetCellValue(\"A\", 20, \"opened\")";
  sheet.Defs.RenamePages = false;  // the template sheet itself is filled
  AddProduct("M-1", "one");
  AddProduct("M-2", "two");
  ASSERT_TRUE(Run(kExcelMultiLine)) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print([n for n, p in sheets()], cell('Quote', 'A10'), cell('Quote', 'D10'), cell('Quote', 'A20'))"),
            "['Quote', 'Lists'] one #1 two #2 opened");
}

// One bad command must not cost the rest of the export. The invalid column gives a single error
// naming page, model, command type and translation, while B2 is still filled. A control that the
// template lacks adds no error, hence the count of exactly one.
TEST_F(ExcelExporterTest, FailuresAreRecordedAndTheExportGoesOn) {
  Cell(*page, "1", 1, "Q.Name");  // no column: fails
  Cell(*page, "B", 2, "Q.Name");
  Control<TRVXLCheckboxCommand>(*page, "No Such Box", "\"Y\"");  // not in the template: nothing
  AddProduct("M-1", "Bike");
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  ASSERT_EQ(exporter.Errors.size(), 1u);
  EXPECT_NE(exporter.Errors[0].find("Quote - M-1:TRVXLCellCommand: Q.Name"), std::string::npos) << exporter.Errors[0];
  EXPECT_EQ(Check(out, "print(cell('Quote', 'B2'))"), "Bike");

  // A target that cannot be written: a line in Errors and a failed result.
  fs::create_directories(target / "taken.xlsx");
  EXPECT_FALSE(Run(0, target / "taken.xlsx"));
  ASSERT_FALSE(exporter.Errors.empty());
  // A rfind from position 0 asks whether the text starts this way. The rest of the message is the
  // system's reason, which is left out as it may differ between machines.
  EXPECT_EQ(exporter.Errors.back().rfind("Error saving workbook: Cannot write file \"" + (target / "taken.xlsx") + "\": ", 0), 0u)
      << exporter.Errors.back();
  EXPECT_NE(Joined(exporter.Log).find("Error saving workbook"), std::string::npos);
}

// Attachment reports follow their product's sheet: one run per product for
// a single-product report, once per export for the others; a product the
// attachment products lack, or a report that fails, is an error and the
// export goes on.
TEST_F(ExcelExporterTest, AttachmentReportsFollowTheirProduct) {
  Cell(*page, "B", 1, "Q.Name");
  AddProduct("M-1", "Bike");
  AddProduct("M-2", "Lamp");
  // Holds M-1 but not M-2, so the single-item report finds a row for one product and has to report
  // the other as an error.
  TRVProductDataGrid attached;
  for (const char* field : kFields) attached.AddColumn("Product", field, dtString);
  attached.AddRow({"M-1", "", "Bike", "1", "", "", ""});

  TRVReportList reports;
  TRVScriptableReport& perItem = reports.Add("Item Card");
  perItem.Options |= ReportOptionBit(roSingleItemReport);
  TRVScriptableReport& summary = reports.Add("Summary");
  // The display title is what AttachmentReports lists and what names the sheet, while the runner
  // below records the plain Title "Summary".
  summary.DisplayTitle = "Price Summary";
  summary.ExcelTemplateFilename = "pattern.xlsx";  // inside the reports folder
  reports.Add("Broken");
  test::TempFolder reportsDir{"xlreports"};
  WriteFileAtomic(reportsDir / "pattern.xlsx", TemplatePackage());

  std::vector<std::string> runs;
  // The runner stands in for the report's script: it records each run, builds one column with one
  // row and throws for "Broken". A report that is not tied to a product is run with row -1.
  TExcelAttachmentSource source{&reports,
                                [&](TRVScriptableReport& report, TRVProductDataGrid* products, int row) {
                                  if (report.Title == "Broken") throw std::runtime_error("the query failed");
                                  runs.push_back(report.Title + ":" + std::to_string(row));
                                  // The same report object is run again for later products, so the
                                  // previous run's data has to go first.
                                  report.ClearData();
                                  report.AddColumn("Model", 1, taLeftJustify, "");
                                  report.AddRow();
                                  report.SetDataByIndex(0, row >= 0 ? products->GetModelNumber(row) : "all");
                                },
                                reportsDir / ""};
  exporter.AttachmentReports = {"Item Card", "Price Summary", "Broken"};
  // The reports are added from this hook, right after a product's sheets are filled, which places
  // them behind that product.
  exporter.OnAfterProduct = [&](TRVExcelExporter& job, const std::string& model, const std::string& dash) {
    AppendExcelAttachmentReports(job, model, dash, source);
  };
  ASSERT_TRUE(exporter.Execute(sheet, grid, "M-1", "", 0, out, &attached)) << Joined(exporter.Errors);
  // Products are filled from the last one back, each copy placed after the
  // first sheet.
  EXPECT_EQ(runs, (std::vector<std::string>{"Summary:-1", "Item Card:0"}));
  // The failed report is listed as well, which keeps it from being tried again: "Broken" gives one
  // error, not one for each product.
  EXPECT_EQ(exporter.AppendedReports, (std::vector<std::string>{"Price Summary", "Broken"}));
  EXPECT_EQ(Joined(exporter.Errors),
            "Error creating attachment \"Item Card\" M-2 ()\n"
            "Error creating attachment \"Broken\": the query failed\n");
  // The reports carry no texts, so their headings are in row 2 and the data in row 3. "Model" in
  // A1 of the summary comes from its pattern sheet, which shows that the template was used.
  EXPECT_EQ(Check(out, R"(
print([n for n, p in sheets()])
print(cell('M_1_Item Card', 'A3'), cell('Price Summary', 'A3'), cell('Price Summary', 'A1'), cell('M_2_Quote', 'B1'))
)"),
            "['M_1_Quote', 'M_1_Item Card', 'M_2_Quote', 'Price Summary', 'Lists']\n"
            "M-1 all Model Lamp");
}

// The client's runner: the report's own script, over the attachment
// products at the product's row, on the current database.
TEST_F(ExcelExporterTest, AttachmentReportsRunTheirScripts) {
  Cell(*page, "B", 1, "Q.Name");
  AddProduct("M-1", "Bike");
  AddProduct("M-2", "Lamp");
  TRVReportList reports;
  TRVScriptableReport& card = reports.Add("Card");
  card.Options |= ReportOptionBit(roSingleItemReport);
  card.Script = {"Report.AddColumn(\"Name\", 2, 0, \"\")", "Report.AddRow",
                 "Report.SetDataByIndex(0, dgData.GetData(InputRow, \"Name\", 0) & \" in \" & DBName)"};
  // The database name given here reaches the script as DBName and is also left in the report's
  // DatabaseName, checked below.
  const TExcelAttachmentSource source{&reports, ReportScriptRunner("Alpha", nullptr, nullptr, nullptr), {}};
  exporter.AttachmentReports = {"Card"};
  exporter.OnAfterProduct = [&](TRVExcelExporter& job, const std::string& model, const std::string& dash) {
    AppendExcelAttachmentReports(job, model, dash, source);
  };
  // The product grid doubles as the attachment grid, so every model is found and no error is
  // expected.
  ASSERT_TRUE(exporter.Execute(sheet, grid, "M-1", "", 0, out, &grid)) << Joined(exporter.Errors);
  EXPECT_TRUE(exporter.Errors.empty()) << Joined(exporter.Errors);
  EXPECT_EQ(card.DatabaseName, "Alpha");
  EXPECT_EQ(Check(out, R"(
print([n for n, p in sheets()])
print(cell('M_1_Card', 'A3'), '/', cell('M_2_Card', 'A3'))
)"),
            "['M_1_Quote', 'M_1_Card', 'M_2_Quote', 'M_2_Card', 'Lists']\n"
            "Bike in Alpha / Lamp in Alpha");
}

// .xls templates go through the spreadsheet bridge both ways.
TEST_F(ExcelExporterTest, AnXlsTemplateGivesAnXls) {
  // The conversion needs an outside program, so a machine without it skips the test instead of
  // failing it.
  if (!fs::exists(BridgeSettings().ProgramPath)) GTEST_SKIP() << "soffice is missing (scripts/setup.sh installs it)";
  // The fixture template is converted to .xls first, so the export has to convert once to read it
  // and again to save.
  sheet.Template = ConvertThroughBridge(TemplatePackage(), "template.xlsx", "xls");
  sheet.Defs.OriginalFilename = "retailer.xls";
  Cell(*page, "B", 1, "Q.Name");
  Cell(*page, "B", 2, "Q.Price");
  AddProduct("M-1", "Bike", "12.5");
  const std::string xls = target / "retailer.xls";
  ASSERT_TRUE(Run(0, xls)) << Joined(exporter.Errors);
  // The Python checker reads .xlsx packages, so this result is converted to CSV and compared as
  // text.
  const auto csv = ConvertSheetsToCsv(ReadWholeFile(xls), "retailer.xls");
  ASSERT_EQ(csv.count("Quote"), 1u);
  // The inner search finds the first line end and the outer one the second, so just the first two
  // lines are compared.
  EXPECT_EQ(csv.at("Quote").substr(0, csv.at("Quote").find('\n', csv.at("Quote").find('\n') + 1)), "Model,Bike\nName,12.5");

  // Without the bridge the save fails with its message; the older file stays.
  const std::string before = ReadWholeFile(xls);
  const std::string program = BridgeSettings().ProgramPath;
  // The program path is spoilt only when the first product starts. The template has been read
  // through the bridge by then, so the failure falls on the save and not on the loading.
  exporter.OnBeforeProduct = [&](TRVExcelExporter&, const std::string&, const std::string&) {
    BridgeSettings().ProgramPath = (temp / "no-soffice");
  };
  const bool ok = Run(0, xls);
  // The bridge settings are shared by the whole process, so the path is put back before anything
  // is checked.
  BridgeSettings().ProgramPath = program;
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadWholeFile(xls), before);
  EXPECT_NE(Joined(exporter.Errors).find("libreoffice-calc-nogui"), std::string::npos) << Joined(exporter.Errors);
}

// Goes through what a page script may do: set cells by both notations, read another sheet and
// rename its own. Running a macro and saving a picture outside the folders are recorded as errors,
// while the export still succeeds.
TEST_F(ExcelExporterTest, ScriptsReachTheWorkbookOnlyThroughTheSubset) {
  Cell(*page, "B", 1, "Q.Name");
  page->OnAfterDataScript =
      "excel.SetCellValue(\"C\", 5, \"set\")\r\n"
      "excel.ActiveSheet.Cells(6, 3).Value = excel.Worksheets(\"Lists\").Range(\"A2\").Value\r\n"
      "excel.RunMacro(\"Module1.Fix\")\r\n"
      "TabTitle = \"Renamed\"";
  // The path climbs out of the target folder, so the call has to be refused. The checks below look
  // in the parents of both folders, since either might serve as the starting point.
  sheet.Defs.OnBeforeCloseScript = "SavePicture(\"not a picture\", \"../x.jpg\", 10, 10)";
  AddProduct("M-1", "Bike");
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print([n for n, p in sheets()], cell('Renamed', 'C5'), cell('Renamed', 'C6'))"),
            "['Renamed', 'Lists'] set Green");
  const std::string errors = Joined(exporter.Errors);
  EXPECT_NE(errors.find("Macro not run: Module1.Fix"), std::string::npos) << errors;
  EXPECT_NE(errors.find("outside the export's folders"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(fs::path(target.path()).parent_path() / "x.jpg"));
  EXPECT_FALSE(fs::exists(fs::path(temp.path()).parent_path() / "x.jpg"));

  // The slash is not allowed in a sheet name: the title is reported and the sheet keeps the name
  // Quote.
  page->OnAfterDataScript = "TabTitle = \"a/b\"";  // a name the program refuses
  ASSERT_TRUE(Run());
  EXPECT_NE(Joined(exporter.Errors).find("TabTitle \"a/b\""), std::string::npos) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print([n for n, p in sheets()])"), "['Quote', 'Lists']");

  // An object method outside the supported subset gives an error that quotes its name; the run
  // itself still returns true.
  page->OnAfterDataScript = "excel.Quit";
  ASSERT_TRUE(Run());
  EXPECT_NE(Joined(exporter.Errors).find("\"Quit\""), std::string::npos) << Joined(exporter.Errors);

  // A downloaded sheet's endless script stops at the step budget; the
  // commands of that product still run.
  sheet.Limits.maxSteps = 10000;
  // Cleared so that the error checked next can come only from the script that runs before the
  // data.
  page->OnAfterDataScript.clear();
  page->OnBeforeDataScript = "WHILE 1 = 1\r\nWEND";
  ASSERT_TRUE(Run());
  EXPECT_NE(Joined(exporter.Errors).find("OnBeforeData_Page0"), std::string::npos) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print(cell('Quote', 'B1'))"), "Bike");
}

TEST_F(ExcelExporterTest, ACommandTheDefinitionsLackReadsAsNoValue) {
  Cell(*page, "B", 1, "Q.Name");
  // Page 0 has a single command and there is no page 3. The write must be ignored and the read
  // must give an empty value. The sheet is renamed only if the script gets past both, so the name
  // "Checked" proves it.
  page->OnAfterDataScript =
      "XLDefs.Command(0, 7).Data = \"x\"\r\n"
      "If XLDefs.Command(3, 0).Data = \"\" Then TabTitle = \"Checked\"";
  AddProduct("M-1", "Bike");
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  EXPECT_TRUE(exporter.Errors.empty()) << Joined(exporter.Errors);
  EXPECT_EQ(Check(out, "print([n for n, p in sheets()], cell('Checked', 'B1'))"), "['Checked', 'Lists'] Bike");
}

// Sets a German locale through the environment and expects the export to store it in the
// preferences and to read "1.234,5" with a point for thousands and a comma for decimals. A second
// run is then cancelled.
TEST_F(ExcelExporterTest, TheLocaleComesFromTheEnvironmentAndCancelStopsTheExport) {
  TRVClientPrefs prefs("Client", nullptr);
  int saves = 0;
  exporter.Prefs = &prefs;
  exporter.SavePrefs = [&] { ++saves; };
  Cell(*page, "B", 1, "Q.Price");
  AddProduct("M-1", "Bike", "1.234,5");
  const char* old = std::getenv("LC_ALL");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string kept = old ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The result is kept and the environment restored first; a failing ASSERT returns from the test
  // and would otherwise leave the German locale set for later tests.
  const bool ok = Run();
  if (old) setenv("LC_ALL", kept.c_str(), 1);
  else unsetenv("LC_ALL");
  ASSERT_TRUE(ok) << Joined(exporter.Errors);
  // 1031 is the Windows locale identifier for German (Germany).
  EXPECT_EQ(prefs.ExcelLCID, 1031);
  EXPECT_EQ(prefs.ExcelVersion, "16.0");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Check(out, "print(cell('Quote', 'B1'))"), "1234.5");  // a German number

  // A cancel before the products writes nothing.
  fs::remove(out);
  exporter.OnProgress = [](int, int, bool& cancel, const std::string& text) {
    if (text.rfind("Exporting", 0) == 0) cancel = true;
  };
  EXPECT_FALSE(Run());
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(exporter.Log.back(), "Excel Output Cancelled by User");
  // The second run finds the preferences already filled and does not save them again.
  EXPECT_EQ(saves, 1);
}

TEST_F(ExcelExporterTest, PicturesAreFittedAndCentredIntoTheirRange) {
  // Notes carries the packed picture, and the command gives the range B12 to E20 for it to be
  // fitted into.
  auto& picture = AddCommand<TRVXLPictureCommand>(*page, "Q.Notes");
  picture.TopLeftColumn = "B";
  picture.TopLeftRow = 12;
  picture.BottomRightColumn = "E";
  picture.BottomRightRow = 20;
  // Twice as wide as high, so the sizes checked below show whether the proportions were kept.
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(qRgb(30, 90, 200));
  TRVPictureInfo info;
  info.TableName = "Master_General";
  info.FieldName = "MainPicture";
  info.ModelNumber = "M-1";
  AddProduct("M-1", "Bike", "1", "", "", PackPicture(info, EncodeJPEG(image)));
  // A box of 100 x 100 holds a 2:1 picture at 100 x 50. The relative path lands in the target
  // folder, where the subfolder pics does not exist beforehand.
  page->OnAfterDataScript = "SavePicture(Q.Notes, \"pics/small.jpg\", 100, 100)";
  ASSERT_TRUE(Run()) << Joined(exporter.Errors);
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(target / "pics/small.jpg"), "JPEG"));
  EXPECT_EQ(saved.width(), 100);
  EXPECT_EQ(saved.height(), 50);
  // B:E is 4 x 48 points wide and rows 12-20 are 9 x 15 points high: the
  // picture shrinks to the width (192 x 96) and is centred in the height,
  // 2 points in from the range's corner.
  EXPECT_EQ(Check(out, R"(
p = part('Quote'); d = [t for k, t in rels(p).values() if k == 'drawing'][0]
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
for pic in xml(d).iter(X + 'pic'):
    off = pic.find('.//' + A + 'off'); ext = pic.find('.//' + A + 'ext')
    blip = pic.find('.//' + A + 'blip').get('{http://schemas.openxmlformats.org/officeDocument/2006/relationships}embed')
    media = rels(d)[blip][1]
    print([int(v) / 12700 for v in (off.get('x'), off.get('y'), ext.get('cx'), ext.get('cy'))], z.read(media)[:2] == b'\xff\xd8')
)"),
            "[75.0, 186.0, 192.0, 96.0] True");
  // Plain text is refused with -5 even though this workbook was never opened. Report output relies
  // on that code to show the cell's text instead of a picture.
  EXPECT_EQ(InsertExcelPicture(*std::make_unique<TWorkbook>(), 0, "not a packed picture", 1, 1, 2, 2, 0, false), -5);
}

}  // namespace
}  // namespace rv
