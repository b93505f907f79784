// Reports written as worksheets: naming rules, cell typing, sections and
// splits, merges over enabled columns, colours, widths, page setup, saving
// and the quote workbook the report sheets join.  Results are read back
// with Python's zipfile and ElementTree.
#include "output/excel/ReportWorkbook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "core/pictures/Pictures.h"
#include "output/excel/ReportFileOutput.h"
#include "output/excel/tests/ExcelOutputFixture.h"
#include "platform/excel/SpreadsheetBridge.h"
#include "platform/excel/Workbook.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::CheckWorkbook;
using test::TempFolder;

// Exports small reports built by TFixture and compares the sheets with expected text, mostly
// through Check, which adds these style and layout helpers to the shared Python reader. The
// helpers rely on names the shared header defines, such as M, xml and part, so they must follow it
// in the script. Other tests drive the same export through a recording user interface, into an
// already open workbook, or through the spreadsheet bridge. In the sheets read back, the report
// text is in row 1, the captions in row 3 and the data from row 4 on.
constexpr const char* kPyReport = R"(
def node(sheet, ref):
    for c in xml(part(sheet)).iter(M + 'c'):
        if c.get('r') == ref: return c
def kind(sheet, ref):
    c = node(sheet, ref)
    return 'none' if c is None else ('n' if c.get('t') in (None, 'n') else c.get('t'))
S = xml('xl/styles.xml')
def xf(sheet, ref): return S.find(M + 'cellXfs')[int(node(sheet, ref).get('s', '0'))]
def fill(sheet, ref):
    fg = S.find(M + 'fills')[int(xf(sheet, ref).get('fillId', '0'))].find(M + 'patternFill/' + M + 'fgColor')
    return '' if fg is None else fg.get('rgb')
def numfmt(sheet, ref):
    i = xf(sheet, ref).get('numFmtId', '0')
    for f in S.iter(M + 'numFmt'):
        if f.get('numFmtId') == i: return f.get('formatCode')
    return i
def bold(sheet, ref):
    b = S.find(M + 'fonts')[int(xf(sheet, ref).get('fontId', '0'))].find(M + 'b')
    return b is not None and b.get('val', '1') in ('1', 'true')
def merges(sheet): return sorted(m.get('ref') for m in xml(part(sheet)).iter(M + 'mergeCell'))
def width(sheet, col):
    for c in xml(part(sheet)).iter(M + 'col'):
        if int(c.get('min')) <= col <= int(c.get('max')): return float(c.get('width'))
def rowcount(sheet): return len(list(xml(part(sheet)).iter(M + 'row')))
def setup(sheet):
    w = xml(part(sheet)); p = w.find(M + 'pageSetup'); m = w.find(M + 'pageMargins')
    return (p.get('paperSize'), p.get('orientation'), m.get('left'), m.get('bottom'), w.find(M + 'headerFooter/' + M + 'oddFooter').text)
)";

// The helpers load xl/styles.xml as soon as the script starts, so a workbook without that part
// fails here even if the body never asks for a style.
std::string Check(const TempFolder& tmp, const std::string& file, const std::string& body) {
  return CheckWorkbook(tmp, file, std::string(kPyReport) + body);
}

// The two naming functions differ in how they treat a slash and a taken name. SafeSheetName writes
// _ and adds " (2)", while UniqueReportSheetName writes a blank and adds a bare number starting at
// 1. Both shorten the base to make room for the suffix: 31 characters less the four of " (2)"
// leave 27, and less one digit leave 30.
TEST(ReportWorkbookNames, SheetNamesFollowTheSpreadsheetRules) {
  const std::string forty(40, 'x');
  struct Case {
    const char* what;
    std::string got, want;
  } cases[] = {
      {"safe: cut to 31", SafeSheetName(forty, {}), std::string(31, 'x')},
      {"safe: taken gets (2) within 31", SafeSheetName(forty, {std::string(31, 'x')}), std::string(27, 'x') + " (2)"},
      {"safe: others become _", SafeSheetName("Net/Gross: 5%", {}), "Net_Gross_ 5_"},
      {"safe: ignoring case", SafeSheetName("totals", {"Totals"}), "totals (2)"},
      {"file: slash becomes blank", UniqueReportSheetName("A/B", {}), "A B"},
      {"file: second", UniqueReportSheetName("A/B", {"A B"}), "A B1"},
      {"file: third, ignoring case", UniqueReportSheetName("a/b", {"A B", "A B1"}), "a b2"},
      {"file: refused characters", UniqueReportSheetName("x[1]*?:\\", {}), "x_1_____"},
      {"file: cut to 31", UniqueReportSheetName(forty, {}), std::string(31, 'x')},
      {"file: suffix within 31", UniqueReportSheetName(forty, {std::string(31, 'x')}), std::string(30, 'x') + "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(ExcelColumnName(1), "A");
  EXPECT_EQ(ExcelColumnName(26), "Z");
  EXPECT_EQ(ExcelColumnName(27), "AA");
  // 702 is 26 * 26 + 26, the last two-letter name, and 27 above is the first.
  EXPECT_EQ(ExcelColumnName(702), "ZZ");
  EXPECT_EQ(ReportColorToRgb(255, 0, 0), 0xFF0000u);
  // Red takes the high byte and blue the low one: 0, 128, 255 becomes 00, 80, FF.
  EXPECT_EQ(ReportColorToRgb(0, 128, 255), 0x0080FFu);
}

// Product codes must not change by being stored as numbers. 012345678905 would lose its leading
// zero and 3.50 its last one, while 12345678901234567 is odd and above 2^53, so a double can't
// hold it exactly.
TEST(ReportWorkbookNames, ATextIsANumberOnlyWhenItReadsBackTheSame) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"3.5", true},   {"-2", true},           {"0", true},    {"012345678905", false},
               {"1,5", false},  {"12345678901234567", false}, {"1e5", false}, {"E12", false},
               {"", false},     {"3.50", false},        {" 3", false},  {"inf", false}};
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(ReadExactNumber(c.text, v), c.number) << c.text;
  }
}

// A report of five columns, the second disabled: Code, (Hidden), Rate %, Note, Pic.
struct TFixture {
  TRVReport report;
  TFixture() {
    report.Title = "Price List";
    report.AddColumn("<b>Code</b>", 1.25, taLeftJustify, "");
    report.AddColumn("Hidden", 1, taLeftJustify, "");
    // A disabled column still takes up a place in each row and in merge coordinates but gets no
    // sheet column, so Rate, Note and Pic land in B, C and D.
    report.Columns[1].Enabled = false;
    // The percent format makes the export divide by 100: a row value of 12.5 is stored as 0.125.
    report.AddColumn("Rate", 1, taRightJustify, "0.0%");
    report.AddColumn("Note", 2, taCenter, "");
    report.AddColumn("Pic", 1.25, taLeftJustify, "Picture");  // keeps its width; others are fitted
    TRVReportText text;
    text.Text = "Supplier <i>Acme</i>";
    // Keyed by section number counting from 1: the second sheet shows this text, and sections
    // without an entry show the general one.
    text.SectionTexts = {{"2", "Second section"}};
    text.Font.Style = fsBold;
    report.Texts.push_back(text);
  }
  // Fills one value per report column, the disabled one included, and leaves the picture empty.
  void AddRow(std::string code, std::string rate = "1", std::string note = "") {
    report.Rows.push_back({std::move(code), "hidden", std::move(rate), std::move(note), ""});
  }
};

TEST(ReportWorkbookFile, SectionsCellsAndLayout) {
  TempFolder tmp;
  TFixture f;
  for (int i = 0; i < 15; ++i) f.AddRow("R" + std::to_string(i));
  // Each value here is a typing trap: E12 looks like an exponent and =1+1 like a formula, and both
  // must stay text. The next row adds a code with a leading zero, a word in the percent column and
  // a Windows line break.
  f.report.Rows[0] = {"E12", "h", "12.5", "=1+1", ""};
  f.report.Rows[1] = {"012345678905", "h", "x", "a\r\nb", ""};
  f.report.Rows[2] = {"3.5", "h", "50", "1,5"};  // a short row: the missing cell stays empty
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(qRgb(30, 90, 200));
  // Set after row 0 was replaced above, or the new row would wipe out the picture.
  f.report.Rows[0][4] = PackPicture(TRVPictureInfo{}, EncodeJPEG(image));
  // A break names the sheet that starts after its row, and -1 names the first sheet. With 15 rows,
  // rows 0 to 9 go to Summary and rows 10 to 14 to Detail.
  f.report.PageBreaks = {{-1, "Summary"}, {9, "Detail"}};
  // Row 2 counts from 0 in the report, so the red fill appears in sheet row 6.
  f.report.RowColors = {{2, 255, 0, 0}};
  // Report columns 1..3 (the disabled one included) over rows 3..4: sheet columns A..C, B..C after mapping.
  f.report.MergedCells = {{1, 3, 3, 4}, {1, 5, 1, 6}, {0, 11, 2, 11}};
  std::vector<int> progress;
  f.report.OnUpdateProgress = [&](TRVReport&, const std::string&, double p) { progress.push_back(static_cast<int>(p)); };
  f.report.PageWidth = 8.5;
  // 8.5 by 14 inches is US Legal, which the page setup stores as paper size 5.
  f.report.PageHeight = 14;
  const std::string file = tmp / "report.xlsx";
  // The name passed here loses to the names given by the page breaks.
  ExportReportToXLS(f.report, file, "ignored", false);
  // The last progress call passes -1 to mark the end, and the first passes 0.
  ASSERT_EQ(progress.back(), -1);
  EXPECT_EQ(progress.front(), 0);

  // kind is printed beside cell because cell alone can't tell the text =1+1 from a formula. The
  // fill line ends in a blank because A7 has no fill. Two is taken off rowcount for the text row
  // and the caption row, as row 2 isn't written. E4 is None because only four columns are enabled.
  EXPECT_EQ(Check(tmp, file, R"(
print([n for n, p in sheets()])
print(cell('Summary', 'A1'), bold('Summary', 'A1'), cell('Detail', 'A1'))
print(cell('Summary', 'A3'), cell('Summary', 'B3'), cell('Summary', 'C3'), cell('Summary', 'D3'), bold('Summary', 'B3'))
print(kind('Summary', 'A4'), cell('Summary', 'A4'), kind('Summary', 'A5'), cell('Summary', 'A5'), kind('Summary', 'A6'), cell('Summary', 'A6'))
print(kind('Summary', 'B4'), cell('Summary', 'B4'), numfmt('Summary', 'B4'), kind('Summary', 'B5'), cell('Summary', 'B5'))
print(kind('Summary', 'C4'), cell('Summary', 'C4'), repr(cell('Summary', 'C5')), kind('Summary', 'C6'), cell('Summary', 'C6'))
print(fill('Summary', 'A6'), fill('Summary', 'C6'), fill('Summary', 'A7'))
print(width('Summary', 4), width('Detail', 3) > 0)
print(merges('Summary'), merges('Detail'))
print(rowcount('Summary') - 2, rowcount('Detail') - 2, cell('Summary', 'A13'), cell('Detail', 'A4'))
print(setup('Summary'))
d = [t for k, t in rels(part('Summary')).values() if k == 'drawing'][0]
print(len(list(xml(d).iter('{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}pic'))), cell('Summary', 'E4'))
)"),
            "['Summary', 'Detail']\n"
            "Supplier Acme True Second section\n"
            "Code Rate Note Pic True\n"
            "s E12 s 012345678905 n 3.5\n"
            "n 0.125 0.0% s x\n"
            "s =1+1 'a\\nb' s 1,5\n"
            "FFFF0000 FFFF0000 \n"
            "16.0 True\n"
            "['B7:C8'] ['A5:B5']\n"
            "10 5 R9 R10\n"
            "('5', 'portrait', '0.25', '0.5', '&LPage &P of &N')\n"
            "1 None");
}

// Without page breaks the export splits by itself after 20001 data rows: 20001 + 20001 + 4998 =
// 45000, so the sheets start at C0, C20001 and C40002. With an empty sheet name the title is used,
// its slash turned into a blank and a number added for later sheets. The third sheet returns to
// the general text, since only section 2 has its own.
TEST(ReportWorkbookFile, LongReportsSplitIntoSheetsOfTheirOwn) {
  TempFolder tmp;
  TFixture f;
  f.report.Title = "A/B";
  for (int i = 0; i < 45000; ++i) f.AddRow("C" + std::to_string(i));
  const std::string file = tmp / "long.xlsx";
  ExportReportToXLS(f.report, file, "", false);
  EXPECT_EQ(Check(tmp, file, R"(
for n, p in sheets(): print(n, rowcount(n) - 2, cell(n, 'A1'), cell(n, 'A3'), cell(n, 'A4'))
)"),
            "A B 20001 Supplier Acme Code C0\n"
            "A B1 20001 Second section Code C20001\n"
            "A B2 4998 Supplier Acme Code C40002");
}

TEST(ReportWorkbookFile, NothingWrittenWithoutDataAndAFailedSaveKeepsTheOldFile) {
  TempFolder tmp;
  TFixture f;
  const std::string empty = tmp / "empty.xlsx";
  // No rows were added, so the export returns without creating a file.
  ExportReportToXLS(f.report, empty, "", true);
  EXPECT_FALSE(fs::exists(empty));

  // A save that fails (a workbook without macros cannot be stored as .xlsm)
  // leaves the older file as it was, and progress still ends.
  const std::string old = tmp / "old.xlsm";
  std::ofstream(old) << "older";
  f.AddRow("1");
  // Starts at 0, so the -1 checked below can only come from the callback.
  int last = 0;
  f.report.OnUpdateProgress = [&](TRVReport&, const std::string&, double p) { last = static_cast<int>(p); };
  EXPECT_THROW(ExportReportToXLS(f.report, old, "", false), std::exception);
  EXPECT_EQ(ReadWholeFile(old), "older");
  EXPECT_EQ(last, -1);
}

TEST(ReportWorkbookFile, XlsThroughTheBridgeKeepsTheValues) {
  // The bridge runs an external program, so the test is skipped rather than failed where that
  // program can't be executed.
  if (::access(TBridgeSettings().ProgramPath.c_str(), X_OK) != 0)
    GTEST_SKIP() << "the spreadsheet bridge needs " << TBridgeSettings().ProgramPath
                 << " from the Debian package libreoffice-calc-nogui (scripts/setup.sh installs it)";
  TempFolder tmp;
  TFixture f;
  f.AddRow("012345678905", "12.5", "note");
  f.AddRow("3.5", "50", "");
  const std::string file = tmp / "report.xls";
  ExportReportToXLS(f.report, file, "Prices", false);
  const auto csv = ConvertSheetsToCsv(ReadWholeFile(file), file);
  // With neither page breaks nor a second section, the name passed to the export becomes the sheet
  // name, which is also the key in the CSV map.
  ASSERT_EQ(csv.count("Prices"), 1u);
  const std::string& text = csv.at("Prices");
  EXPECT_NE(text.find("012345678905"), std::string::npos) << text;
  EXPECT_NE(text.find("3.5"), std::string::npos) << text;
  // The CSV carries displayed text, so the percent sign shows that the number format survived as
  // well as the value.
  EXPECT_NE(text.find("12.5%"), std::string::npos) << text;
}

// What the report's output interface is asked and shows.
struct TRecordingUI : TReportOutputUI {
  std::string Answer;
  std::vector<TReportFileRequest> Asked;
  std::vector<std::string> Shown;
  int Busy = 0;
  std::string AskSaveFileName(const TReportFileRequest& request) override {
    Asked.push_back(request);
    return Answer;
  }
  void ShowMessage(const std::string& text) override { Shown.push_back("message: " + text); }
  void ShowError(const std::string& text) override { Shown.push_back("error: " + text); }
  void SetBusy(bool busy) override { Busy += busy ? 1 : 0; }
};

// Installs the recorder for one test. The interface and the Excel output are process-wide, so the
// destructor resets both; otherwise a later test would still reach this recorder or the output
// that a test body installed.
struct TInstalledUI {
  std::shared_ptr<TRecordingUI> ui = std::make_shared<TRecordingUI>();
  TInstalledUI() { SetReportOutputUI(ui); }
  ~TInstalledUI() {
    SetReportOutputUI(nullptr);
    SetReportExcelOutput({});
  }
};

// The preview's Excel button writes through the installed workbook output;
// .xls is offered only with the bridge.
TEST(ReportWorkbookFile, ThePreviewsExcelButtonWritesAWorkbook) {
  EXPECT_EQ(ReportWorkbookFilter(false), "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
  EXPECT_EQ(ReportWorkbookFilter(true),
            "Excel Files (*.xlsx)|*.xlsx|Excel 97-2003 Files (*.xls)|*.xls|All Files (*.*)|*.*");
  TempFolder tmp;
  TInstalledUI installed;
  InstallReportWorkbookOutput();
  ASSERT_TRUE(HasReportExcelOutput());
  TFixture f;
  // The short title goes into the suggested file name, while the sheet is still named after the
  // full title.
  f.report.ShortTitle = "Prices";
  f.AddRow("C1", "12.5");
  installed.ui->Answer = tmp / "prices.xlsx";
  f.report.PreviewExcelClick();
  ASSERT_EQ(installed.ui->Asked.size(), 1u);
  EXPECT_EQ(installed.ui->Asked[0].DefaultExt, ".xlsx");
  // The expected filter is computed because it depends on whether this machine has the bridge.
  EXPECT_EQ(installed.ui->Asked[0].Filter, ReportWorkbookFilter(IsBridgeInstalled()));
  // rfind from position 0 is a starts-with test; what follows "Prices " is left open.
  EXPECT_EQ(installed.ui->Asked[0].FileName.rfind("Prices ", 0), 0u) << installed.ui->Asked[0].FileName;
  EXPECT_EQ(installed.ui->Shown, std::vector<std::string>{"message: Export completed."});
  EXPECT_EQ(Check(tmp, tmp / "prices.xlsx", "print([n for n, p in sheets()], cell('Price List', 'A4'))"),
            "['Price List'] C1");
}

// The report command: asked first, then run, then written.
TEST(ReportWorkbookFile, TheReportCommandAsksRunsAndWrites) {
  TempFolder tmp;
  TInstalledUI installed;
  TRecordingUI& ui = *installed.ui;
  TFixture f;
  int runs = 0;
  const auto prepare = [&] {
    ++runs;
    f.AddRow("C1", "12.5");
    return true;
  };
  // Answer is still empty, so the command stops at the file name question and prepare never runs.
  EXPECT_EQ(RunReportToWorkbook(f.report, prepare), TReportFileResult::Cancelled);
  EXPECT_EQ(runs, 0);
  const std::string file = tmp / "report.xlsx";
  ui.Answer = file;
  // A file name is given but prepare answers false: nothing is written and no message is shown.
  EXPECT_EQ(RunReportToWorkbook(f.report, [] { return false; }), TReportFileResult::NotRun);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(ui.Shown.empty());

  EXPECT_EQ(RunReportToWorkbook(f.report, prepare), TReportFileResult::Written);
  EXPECT_EQ(runs, 1);
  // Counted over the three calls so far, so the cancelled run and the one that wasn't prepared
  // never switched the busy state on.
  EXPECT_EQ(ui.Busy, 1);
  EXPECT_EQ(ui.Shown, std::vector<std::string>{"message: Report complete."});
  EXPECT_EQ(Check(tmp, file, "print([n for n, p in sheets()], cell('Price List', 'A4'))"), "['Price List'] C1");

  // A write that fails raises, says nothing is complete and leaves the
  // older file.
  ui.Shown.clear();
  std::ofstream(tmp / "old.xlsm") << "older";
  ui.Answer = tmp / "old.xlsm";
  EXPECT_THROW(RunReportToWorkbook(f.report, prepare), std::exception);
  EXPECT_TRUE(ui.Shown.empty());
  EXPECT_EQ(ReadWholeFile(tmp / "old.xlsm"), "older");
}

TEST(ReportWorkbookQuote, ReportSheetsJoinTheQuoteWorkbook) {
  TempFolder tmp;
  TWorkbook book;
  book.Open(test::TemplatePackage(), "template.xlsx");
  const std::vector<std::string> before = book.SheetNames();
  // The new sheets go in right after the active one, which is why the expected names are inserted
  // at position 1 below.
  book.ActivateSheet(0);
  TWorkbook pattern;
  pattern.Open(test::TemplatePackage(), "pattern.xlsx");
  TFixture f;
  const std::string forty(40, 'T');
  f.report.Title = forty;
  for (int i = 0; i < 3; ++i) f.AddRow("Q" + std::to_string(i), "25");
  // The break after row 1 leaves Q0 and Q1 on the first report sheet and moves Q2 to the second.
  // The break's name equals the title, so both are cut to the same 31 characters and the second
  // needs a suffix.
  f.report.PageBreaks = {{1, forty}};
  ExportToExcelApplication(f.report, &book, "", false, "", &pattern);
  std::vector<std::string> want = before;
  want.insert(want.begin() + 1, {std::string(31, 'T'), std::string(27, 'T') + " (2)"});
  EXPECT_EQ(book.SheetNames(), want);
  EXPECT_FALSE(book.Shapes(1).empty()) << "the report sheet is a copy of the template's first sheet";
  // Cell takes a sheet index from 0 but row and column from 1, so this is the Rate of the first
  // data row, 25 stored as 0.25.
  EXPECT_EQ(book.Cell(1, 4, 2).Number, 0.25);
  EXPECT_EQ(book.Cell(2, 4, 1).Text, "Q2");

  // Without a workbook of its own the report makes one and saves it.
  const std::string file = tmp / "own.xlsx";
  f.report.PageBreaks = {{-1, "Totals"}};
  // As with the file export, the name from the page break wins over the one passed in.
  ExportToExcelApplication(f.report, nullptr, file, false, "Unused");
  EXPECT_EQ(Check(tmp, file, "print([n for n, p in sheets()], cell('Totals', 'A4'), setup('Totals')[4])"),
            "['Totals'] Q0 &LPage &P of &N");
}

// A control that shows its values in brackets.
struct TBracketEdit : IRvcControlInterface, IRvcEditInterface {
  void FormatData(const std::string& value, int, std::string& text, int) override { text = "[" + value + "]"; }
  void FormatData(const std::string& data, std::string& text) override { text = "[" + data + "]"; }
  void GetCurrentData(int, std::string&) override {}
  void ChangeData(TRVLink*, const std::string&) override {}
  void ChangeDefault(TRVLink*, const std::string&) override {}
  void ChangeMasterData(TRVLink*, const std::string&, const std::string&) override {}
  bool GetReadOnly() override { return false; }
  TRVLink* GetLink(int, int) override { return nullptr; }
  void CommitEdit() override {}
  void SetLocked(bool) override {}
  bool GetLocked() override { return false; }
  void Repaint() override {}
  TRvcControlTraits GetControlTraits() const override { return {}; }
  void Undo() override {}
  void CutToClipboard() override {}
  void CopyToClipboard() override {}
  void PasteFromClipboard() override {}
  void ClearSelection() override {}
  void SelectAll() override {}
  bool IsValidText(const std::string&) override { return true; }
  std::string GetSelText() override { return {}; }
  bool CanUndo() override { return false; }
  bool AllowDefault(int) override { return false; }
  bool IsRateValue() override { return false; }
};

TEST(ReportWorkbookFile, LinkedColumnsShowWhatTheirControlShows) {
  TempFolder tmp;
  TFixture f;
  TBracketEdit edit;
  TRVLink link(&edit);
  // The column holds a plain pointer, so link and edit must outlive the export.
  f.report.Columns[0].Link = &link;
  // 123456 alone would be stored as a number; the brackets make it text, which shows that the
  // typing is decided on the control's output and not on the raw value.
  f.AddRow("123456");
  const std::string file = tmp / "linked.xlsx";
  ExportReportToXLS(f.report, file, "Linked", false);
  EXPECT_EQ(Check(tmp, file, "print(kind('Linked', 'A4'), cell('Linked', 'A4'))"), "s [123456]");
}

TEST(ReportWorkbookQuote, TemplatesOpenOnlyFromTheReportsFolder) {
  TempFolder tmp;
  const std::string reports = tmp / "UserReports";
  fs::create_directories(reports);
  std::ofstream(reports + "/pattern.xlsx", std::ios::binary) << test::TemplatePackage();
  // This file really exists, so the two refusals for it below are due to its place and not to a
  // missing file.
  std::ofstream(tmp / "outside.xlsx", std::ios::binary) << test::TemplatePackage();
  struct Case {
    std::string name;
    // A bare name is looked up in the reports folder, and a full path is accepted if it lies
    // inside. Climbing out with .. or naming an outside file in full is refused, and a missing or
    // empty name answers false instead of throwing.
    bool opens;
  } cases[] = {{"pattern.xlsx", true},
               {reports + "/pattern.xlsx", true},
               {"../outside.xlsx", false},
               {tmp / "outside.xlsx", false},
               {"missing.xlsx", false},
               {"", false}};
  for (const Case& c : cases) {
    TWorkbook book;
    EXPECT_EQ(OpenReportTemplate(c.name, reports, book), c.opens) << c.name;
  }
}

}  // namespace
}  // namespace rv
