#include "client/ProductOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/OutputJobs.h"
#include "core/pagemodel/NgShape.h"
#include "output/excel/AttachmentReports.h"
#include "output/excel/ExcelExporter.h"
#include "output/excel/tests/ExcelOutputFixture.h"
#include "output/export/FormExportSheet.h"
#include "output/export/TextFileExport.h"
#include "output/export/tests/ExportSheetFixture.h"
#include "output/pdf/RVPDFJob.h"
#include "output/reports/RVReports.h"
#include "output/reports/RVScriptableReports.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The window as the output frame sees it: the fetch fills names and keeps
// a status of product status 1, quote status 1; saves are recorded.
class TOutputWindow : public TBulkFrameHost, public TProductOutputHost {
public:
  // Only calls whose order or number matters are recorded, in one list, so a test can compare the
  // whole sequence.
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<TRVProductDataGrid>> saved;
  std::string shownError;
  // These switches are set by a test before a run, except notify, which follows the last
  // SetLinkNotify call and shows whether notification was turned on again.
  bool confirm = true, failSave = false, notify = true;
  std::string askedFolder;

  void LogEvent(const std::string& line) override { calls.push_back("log " + line); }
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string& caption) override { calls.push_back("progress " + caption); }
  void Progress(int, int, int, const std::string&) override {}
  bool Aborted() override { return false; }
  void EndProgress() override { calls.push_back("end"); }
  void PostCurrentProduct() override {}
  void SetLinkNotify(bool on) override { notify = on; }
  int FetchProducts(TRVProductDataGrid& grid) override {
    // The name column is added before any index is looked up. The status column is not added here,
    // so the caller's grid must already have it along with the product keys.
    grid.AddColumn("Products", "stdProductName", dtString);
    const int name = grid.IndexOfColumn("Products", "stdProductName");
    const int status = grid.IndexOfColumn("Products", "stdRVStatus");
    for (int row = 0; row < grid.RowCount(); ++row) {
      grid.SetCell(name, row, "Name of " + grid.GetModelNumber(row));
      // The status is stored as decimal text, 257 here. The low byte is the quote status and the
      // high byte the product status.
      grid.SetCell(status, row, std::to_string(0x0101));
    }
    return 2000;
  }
  void LoadProduct(TRVProductDataGrid&, int) override {}
  void StoreProduct(TRVProductDataGrid&) override {}
  void ClearModified() override {}
  void SaveProducts(TRVProductDataGrid& output) override {
    // The failure comes before anything is copied, so saved stays empty when a save is refused.
    if (failSave) throw std::runtime_error("database is locked");
    // The grid belongs to the caller and may be gone when the test looks at it, so its columns and
    // then its rows are copied into a grid of the window's own.
    auto copy = std::make_unique<TRVProductDataGrid>();
    copy->AssignColumns(output);
    for (int row = 0; row < output.RowCount(); ++row) copy->AppendRowFrom(output, row);
    saved.push_back(std::move(copy));
  }
  void ReloadCurrentProduct() override { calls.push_back("reload"); }
  // Caption and text are joined, so a test can check both with one comparison, as in "Output
  // Error: ...".
  void ShowError(const std::string& caption, const std::string& text) override { shownError = caption + ": " + text; }
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&) override {}

  std::string MainTable() override { return "Products"; }
  std::string UserName() override { return "jane"; }
  std::vector<std::string> PictureFields() override { return {}; }
  // Only the call is noted and the grid stays as it came; the tests need to know whether and how
  // often the master rows were fetched.
  void FetchMasterProducts(TRVProductDataGrid&) override { calls.push_back("master"); }
  bool ConfirmMultipleFiles(const std::string& folderName) override {
    askedFolder = folderName;
    return confirm;
  }
  // A fixed afternoon time makes the name of the sub-folder predictable and shows its change to
  // the twelve-hour clock.
  TDateTime Now() override { return EncodeDateTime(2026, 3, 4, 17, 5, 6, 0); }
};

// One key has a dash code, so file names and status rows are tested with and without one.
const TProductKeys kThree{{"A100", ""}, {"B200", "1"}, {"C300", ""}};

class ProductOutputTest : public ::testing::Test {
protected:
  // The job starts as a PDF output into the temporary folder; tests for other kinds replace Kind
  // and FileName before they run it.
  TProductOutputJob Job(bool quoted, bool perProduct) {
    TProductOutputJob job;
    job.Kind = TOutputKind::PDF;
    job.FileName = (fs::path(dir_.path()) / "Acme.pdf").string();
    job.SetQuoted = quoted;
    job.FilePerProduct = perProduct;
    return job;
  }
  test::TempFolder dir_;
  TOutputWindow window_;
};

TEST_F(ProductOutputTest, QuotedOnlyForWhatTheJobWrote) {
  const auto writesTwo = [](TRVProductDataGrid&, TRVProductDataGrid*, const std::string&, TProductKeys& written) {
    // B200 is left out on purpose: the status must follow this list, not the products the job was
    // asked for.
    written = {{"A100", ""}, {"C300", ""}};
  };
  const TProductOutputOutcome outcome = RunProductOutput(window_, window_, Job(true, false), kThree, writesTwo);
  EXPECT_TRUE(outcome.Error.empty()) << outcome.Error;
  // Both products are saved in one call, as two rows of a single grid.
  ASSERT_EQ(window_.saved.size(), 1u);
  TRVProductDataGrid& status = *window_.saved[0];
  ASSERT_EQ(status.RowCount(), 2);
  // The stored 0x0101 becomes 0x0102: the quote status in the low byte goes from 1 to 2, while the
  // high byte is carried over.
  EXPECT_EQ(status.GetStatus(status.FindProduct("C300", "")), 0x0102) << "the product status byte stays";
  EXPECT_EQ(status.GetData("Products", "stdLastAuthor", 0, 0), "jane");
  EXPECT_EQ(status.ColumnCount(), 4);
  // Progress ends before the current product is reloaded, and the reload comes after the save so
  // that the window shows the new status. No "master" entry appears, because this job has no
  // attachments.
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"log Client PDF Output", "progress Exporting to PDF...", "end", "reload"}));
  EXPECT_TRUE(window_.notify);
}

TEST_F(ProductOutputTest, FailuresAreShownAndMarkNothing) {
  const auto raises = [](TRVProductDataGrid&, TRVProductDataGrid*, const std::string&, TProductKeys&) {
    throw std::runtime_error("Script error in Calculate: division by zero");
  };
  TProductOutputOutcome outcome = RunProductOutput(window_, window_, Job(true, false), kThree, raises);
  EXPECT_EQ(window_.shownError, "Output Error: Script error in Calculate: division by zero");
  EXPECT_TRUE(window_.saved.empty()) << "a failed job leaves every status as it was";
  // Notification must come back on after a failure too, or the window would no longer follow
  // changes to its links.
  EXPECT_TRUE(window_.notify);

  // This time the output itself succeeds and only the save of the status fails, which needs a
  // message of its own.
  window_.failSave = true;
  const auto writesAll = [](TRVProductDataGrid&, TRVProductDataGrid*, const std::string&, TProductKeys& written) {
    written = kThree;
  };
  outcome = RunProductOutput(window_, window_, Job(true, false), kThree, writesAll);
  // All three products were written, yet the count is 0 because it counts saved statuses.
  EXPECT_EQ(outcome.QuotedSaved, 0);
  EXPECT_NE(window_.shownError.find("The Quoted status could not be saved: database is locked"), std::string::npos)
      << window_.shownError;
}

TEST_F(ProductOutputTest, AttachmentsFetchTheMasterRowsInEitherMode) {
  TProductOutputJob job = Job(false, false);
  job.Attachments = {"Spec"};
  // The pointer is kept only to be compared with null; the grid behind it belongs to the run and
  // must not be used after it.
  TRVProductDataGrid* seen = nullptr;
  RunProductOutput(window_, window_, job, kThree,
                   [&](TRVProductDataGrid&, TRVProductDataGrid* master, const std::string&, TProductKeys&) { seen = master; });
  EXPECT_NE(seen, nullptr);
  // The master rows are fetched once for the whole job, not once for each of the three products.
  EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), "master"), 1);
}

// A sheet whose workbook template is no workbook: the export cannot run.
class TBrokenExcelSheet : public IExcelOutputSheet, public ICalculationHost {
public:
  TRVXLDefinitions defs;
  // The bytes can be replaced, so the same class also serves the test that needs a working
  // template.
  std::string bytes = "not a workbook";
  TRVXLDefinitions& ExcelDefinitions() override { return defs; }
  const std::string& ExcelTemplate() override { return bytes; }
  std::string SheetFileName() override { return "Acme.rvx"; }
  // The sheet is its own calculation host, which saves a second stub.
  ICalculationHost& CalculationHost() override { return *this; }
  void SetQuoteData(TRVProductDataGrid&, int) override {}
};

TEST_F(ProductOutputTest, WorkbookErrorsAreShownAndMarkNothing) {
  TBrokenExcelSheet sheet;
  sheet.defs.OriginalFilename = "Acme.xlsx";
  TProductOutputJob job = Job(true, false);
  job.Kind = TOutputKind::Excel;
  job.FileName = (fs::path(dir_.path()) / "Acme.xlsx").string();
  TExcelOutputSetup setup;
  setup.TempFolder = dir_.path();
  const TProductOutputOutcome outcome = RunProductOutput(window_, window_, job, kThree, ExcelOutputRun(sheet, window_, setup));
  EXPECT_FALSE(outcome.Error.empty());
  // Searching backwards from position 0 can only find the text at the very start, so this checks
  // the prefix and leaves the wording of the workbook error open.
  EXPECT_EQ(window_.shownError.rfind("Output Error: ", 0), 0u) << window_.shownError;
  EXPECT_TRUE(window_.saved.empty()) << "no product is marked Quoted";
  EXPECT_EQ(window_.calls.front(), "log Client Excel Output");
}

// In master mode the attachment rows come from the master tables, so the
// single-item report "Spec" finds model A100 and lands on its own sheet;
// two long report names cut to the 31 characters a sheet name may have
// are made unique.  The names are read back with xmllint, and LibreOffice
// must open the workbook.
TEST_F(ProductOutputTest, AWorkbookInMasterModeCarriesItsSingleItemAttachments) {
  TBrokenExcelSheet sheet;
  sheet.defs.OriginalFilename = "Master.xlsx";
  sheet.defs.AddPage("Quote");
  // A real template package takes the place of the unreadable bytes, so this export can run.
  sheet.bytes = test::TemplatePackage();
  TRVReportList reports;
  // The option bit is added to whatever options a new report has. It makes the report run for each
  // product with that product's row.
  for (const char* title : {"Spec", "Specification For The Buyer North", "Specification For The Buyer South"})
    reports.Add(title).Options |= ReportOptionBit(roSingleItemReport);
  TExcelOutputSetup setup;
  setup.TempFolder = dir_.path() + "/";
  setup.Attachments = {"Spec", "Specification For The Buyer North", "Specification For The Buyer South"};
  setup.Source.Reports = &reports;
  setup.Source.Run = [](TRVScriptableReport& report, TRVProductDataGrid* products, int row) {
    // Old rows are cleared first because the same report object can be run again for another
    // product.
    report.ClearData();
    report.AddColumn("Model", 1, taLeftJustify, "");
    report.AddRow();
    report.SetDataByIndex(0, products->GetModelNumber(row));
  };
  TProductOutputJob job = Job(false, false);
  job.Kind = TOutputKind::Excel;
  job.FileName = (fs::path(dir_.path()) / "out.xlsx").string();
  // The titles are given in both places: the job's list brings the fetch of the master rows, and
  // the setup's list tells the workbook export which reports to add.
  job.Attachments = setup.Attachments;
  const TProductOutputOutcome outcome =
      RunProductOutput(window_, window_, job, {{"A100", ""}}, ExcelOutputRun(sheet, window_, setup));
  ASSERT_TRUE(outcome.Error.empty()) << outcome.Error;
  EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), "master"), 1);
  // The sheet names are read from the package itself. Matching on local-name() avoids having to
  // declare the workbook's XML namespace to xmllint.
  const auto names = test::RunCommand("unzip -p " + test::ShellQuote(job.FileName) +
                                      " xl/workbook.xml | xmllint --xpath '//*[local-name()=\"sheet\"]/@name' - 2>&1");
  EXPECT_NE(names.output.find("name=\"A100_Spec\""), std::string::npos) << names.output;
  // The prefix "A100_" takes 5 of the 31 characters, which leaves 26 for the title and cuts
  // "Buyer" to "Buye".
  EXPECT_NE(names.output.find("name=\"A100_Specification For The Buye\""), std::string::npos) << names.output;
  // The second title would be cut to the same name. It is shortened to 27 characters, ending in a
  // blank, and " (2)" fills it up to 31 again, hence the two blanks.
  EXPECT_NE(names.output.find("name=\"A100_Specification For The  (2)\""), std::string::npos) << names.output;
  const std::string converted = dir_.path() + "/csv";
  // LibreOffice gets a profile of its own in the temporary folder, so a copy already running under
  // the user's profile cannot take over the request or block it.
  const auto open = test::RunCommand("soffice -env:UserInstallation=file://" + dir_.path() +
                                     "/profile --headless --norestore --convert-to csv --outdir " +
                                     test::ShellQuote(converted) + " " + test::ShellQuote(job.FileName) + " 2>&1");
  EXPECT_EQ(open.exitCode, 0) << open.output;
  // The file is checked as well as the exit code, since the conversion must really have produced a
  // result named after out.xlsx.
  EXPECT_TRUE(fs::exists(converted + "/out.csv")) << open.output;
}

TEST_F(ProductOutputTest, TextExportQueriesGoToTheQueryService) {
  const std::string sheetFile = dir_.path() + "/Retailer.rvx";
  test::MakeExportSheetFile(sheetFile, [](TRVForm& f) {
    // The query sits in the Initialize block, which belongs to the export as a whole, so it is
    // expected once however many products there are.
    TRVCalcBlockList& blocks = f.TextFileDefs2009().Blocks;
    blocks.GetBlock(blocks.IndexOf("Initialize")).SetText("RunQuery(\"Demo\", \"SELECT COUNT(*) AS n FROM Products\", dgData)");
  });
  TRVForm sheet;
  sheet.LoadFromFile(sheetFile);
  TRVFormExportSheet input(sheet);
  std::string refusal;
  std::vector<std::string> asked;
  // The service reads refusal by reference, so the same lambda accepts the query in the first run
  // and refuses it in the second. The request is noted before the refusal is thrown.
  const auto service = [&](TRVTextFileExporter2009&, const std::string& db, TRVDataGrid& grid, const std::string& sql) {
    asked.push_back(db + "|" + sql);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    EXPECT_GT(grid.RowCount(), 0) << "the script's grid is the one filled";
  };
  TProductOutputJob job = Job(true, false);
  job.Kind = TOutputKind::Text;
  // The test does not create the folder "out", so the export has to manage with a target folder
  // that is not there yet.
  job.FileName = dir_.path() + "/out/products.txt";
  TProductOutputOutcome outcome = RunProductOutput(window_, window_, job, kThree, TextOutputRun(input, service, false, dir_.path()));
  EXPECT_TRUE(outcome.Error.empty()) << outcome.Error;
  // One entry for three products confirms the single query, with the database name and the SQL
  // passed on unchanged.
  EXPECT_EQ(asked, (std::vector<std::string>{"Demo|SELECT COUNT(*) AS n FROM Products"}));
  EXPECT_EQ(outcome.QuotedSaved, 3);

  refusal = "Only reading statements may be run.";
  // The first run left its saved grid here; without clearing it, the check that nothing was saved
  // would fail.
  window_.saved.clear();
  outcome = RunProductOutput(window_, window_, job, kThree, TextOutputRun(input, service, false, dir_.path()));
  // The service's refusal passes through the script and the exporter, so only part of the text is
  // compared and words added on the way do no harm.
  EXPECT_NE(window_.shownError.find("Only reading statements may be run."), std::string::npos) << window_.shownError;
  EXPECT_TRUE(window_.saved.empty());
}

// A one-page sheet that shows the product's model number and name.
class PdfOutputTest : public ProductOutputTest {
protected:
  void SetUp() override {
    // The control classes are registered before the sheet is built, because the form code looks
    // them up by class.
    RegisterSheetControlClasses();
    sheet_.QuoteInfo().MainTable = "Products";
    TNgGraphicsPage& g = sheet_.QuoteGraphics().GetPage(sheet_.QuoteGraphics().AddPage());
    g.GetLayer(g.AddLayer("Background")).Add(std::make_unique<TNgBox>(0.5, 0.5, 8, 10.5));
    TRVPage& page = sheet_.AddPage("Front", &g);
    int top = 96;
    // The first field is part of the product's key and the second comes from the window's fetch,
    // so the PDF's text shows whether both kinds of data reach the page.
    for (const char* field : {"ModelNumber", "stdProductName"}) {
      auto edit = std::make_unique<TRvcEdit>();
      edit->Left = 96;
      edit->Top = top;
      edit->Width = 400;
      edit->Height = 24;
      edit->RVLink().SetDataName(field);
      page.AddControl(std::move(edit));
      top += 40;
    }
    // This comes last, once the page and its edits are in place, since the form was built in code
    // and never went through loading.
    sheet_.PrepareAfterLoad(true, false);
  }
  // Error output is merged into the text, so a failed conversion shows up in the message of the
  // check that misses its words.
  static std::string Text(const std::string& file) {
    return test::RunCommand("pdftotext " + test::ShellQuote(file) + " - 2>&1").output;
  }
  // Only the sentence qpdf prints for a sound file is accepted; damaged streams or a broken
  // structure leave it out.
  static void CheckClean(const std::string& file) {
    const std::string check = test::RunCommand("qpdf --check " + test::ShellQuote(file) + " 2>&1").output;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  }
  TRVForm sheet_;
};

TEST_F(PdfOutputTest, FilePerProductGoesIntoATimeStampedSubFolder) {
  TProductOutputJob job = Job(true, true);
  const int options = pdoEmbedXML | pdoFilePerProduct;
  TProductOutputOutcome outcome = RunProductOutput(window_, window_, job, kThree, PdfOutputRun(sheet_, window_, options));
  ASSERT_TRUE(outcome.Error.empty()) << outcome.Error;
  // The name joins the chosen file's base name with the window's time: 17:05:06 turns into
  // 05-05-06-pm.
  EXPECT_EQ(window_.askedFolder, "Acme_2026-03-04_05-05-06-pm");
  const fs::path folder = fs::path(dir_.path()) / window_.askedFolder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // The folder holds one file for each product and nothing else, so a combined file left beside
  // them would be noticed.
  ASSERT_EQ(files.size(), 3u);
  for (const auto& [model, dash] : kThree) {
    // The expected names come from the same function the export uses, applied to the chosen name
    // inside the new folder. B200 has a dash code, which takes part in its file name.
    const std::string file = PerProductPDFName((folder / "Acme.pdf").string(), model, dash);
    ASSERT_TRUE(fs::exists(file)) << file;
    CheckClean(file);
    EXPECT_NE(Text(file).find(model), std::string::npos) << file;
  }
  EXPECT_EQ(outcome.Written.size(), 3u);
  EXPECT_EQ(outcome.QuotedSaved, 3);

  // One product: one file in the chosen folder, no notice, no sub-folder.
  window_.askedFolder.clear();
  // The same job still asks for a file per product, but a single key makes the sub-folder
  // pointless and the chosen name is used as it is.
  outcome = RunProductOutput(window_, window_, job, {{"D400", ""}}, PdfOutputRun(sheet_, window_, options));
  ASSERT_TRUE(outcome.Error.empty()) << outcome.Error;
  EXPECT_TRUE(window_.askedFolder.empty());
  EXPECT_EQ(outcome.FileName, job.FileName);
  CheckClean(job.FileName);
  // "Name of D400" is text made by the window's fetch, so finding it proves the fetched row was
  // printed and not just the key.
  EXPECT_NE(Text(job.FileName).find("Name of D400"), std::string::npos);

  // A cancelled notice writes nothing.
  window_.confirm = false;
  // The file from the run before is removed first; otherwise it would still be there and the check
  // below would say nothing about the cancelled run.
  fs::remove(job.FileName);
  outcome = RunProductOutput(window_, window_, job, kThree, PdfOutputRun(sheet_, window_, options));
  // Ran tells a cancelled job from one that ran and failed, so a caller need not look for an error
  // text.
  EXPECT_FALSE(outcome.Ran);
  EXPECT_FALSE(fs::exists(job.FileName));
}

// A ticked attachment follows each product's pages in the PDF: the
// single-item report once per product with that product's row, the other
// once per file; a report that is not in the list is skipped.
TEST_F(PdfOutputTest, AttachmentReportsFollowTheirProductsPages) {
  TRVReportList reports;
  reports.Add("Spec").Options |= ReportOptionBit(roSingleItemReport);
  reports.Add("Summary");
  std::vector<std::string> runs;
  TOutputAttachments attachments;
  attachments.Titles = {"Spec", "Summary", "Missing"};
  attachments.Source.Reports = &reports;
  // Each run is noted with its row number, which makes both the order of the reports and the rows
  // they received visible.
  attachments.Source.Run = [&runs](TRVScriptableReport& report, TRVProductDataGrid* products, int row) {
    runs.push_back(report.Title + ":" + std::to_string(row));
    report.ClearData();
    report.AddColumn("Text", 1, taLeftJustify, "");
    report.AddRow();
    // A report that is not for single items receives row -1, so the row is tested before it is
    // used to read a model number.
    report.SetDataByIndex(0, report.Title + " of " + (row >= 0 ? products->GetModelNumber(row) : "all"));
  };
  TProductOutputJob job = Job(false, false);
  job.Attachments = attachments.Titles;
  const TProductOutputOutcome outcome =
      RunProductOutput(window_, window_, job, {{"A100", ""}, {"B200", "1"}},
                       PdfOutputRun(sheet_, window_, pdoEmbedXML, attachments));
  ASSERT_TRUE(outcome.Error.empty()) << outcome.Error;
  // Summary follows the pages of the first product, after its Spec, and is not repeated for the
  // second. "Missing" leaves no entry and causes no error.
  EXPECT_EQ(runs, (std::vector<std::string>{"Spec:0", "Summary:-1", "Spec:1"}));
  CheckClean(job.FileName);
  // The recorded calls show only that the reports ran; the text of the PDF shows that their rows
  // were printed.
  const std::string text = Text(job.FileName);
  for (const char* line : {"Spec of A100", "Summary of all", "Spec of B200"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace rv
