// The spreadsheet bridge: our workbooks read back by LibreOffice, .xls
// templates opened, filled and saved through it, and its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "WorkbookFixture.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/SpreadsheetBridge.h"
#include "platform/excel/Workbook.h"

namespace rv {
namespace {

// Asks a fresh settings object instead of the shared one, so a path changed by a test does not
// affect the answer.
bool BridgeInstalled() { return ::access(TBridgeSettings().ProgramPath.c_str(), X_OK) == 0; }

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function the
// test itself would carry on.
#define REQUIRE_BRIDGE()                                                                                     \
  if (!BridgeInstalled())                                                                                    \
  GTEST_SKIP() << "the spreadsheet bridge needs " << TBridgeSettings().ProgramPath                           \
               << " from the Debian package libreoffice-calc-nogui (scripts/setup.sh installs it)"

// Restores the bridge settings a test changed.
class BridgeTest : public ::testing::Test {
protected:
  // The settings are shared by the whole process. TearDown also runs after a failed assertion, so
  // a fake program path cannot leak into the next test.
  void TearDown() override { BridgeSettings() = TBridgeSettings(); }
};

// Enters values as a user would type them, in rows 3 and 4 counted from 1. The apostrophe keeps
// 00123 a text with its zeros, and the formula doubles 1234.5, hence the 2469 the tests look for.
void Fill(TWorkbook& book) {
  book.SetCellEntry(0, 3, 1, "Filled text");
  book.SetCellEntry(0, 3, 2, "1,234.5");
  book.SetCellEntry(0, 3, 3, "15%");
  book.SetCellEntry(0, 4, 1, "'00123");
  book.SetCellFormula(0, 4, 2, "B3*2");
}

TEST_F(BridgeTest, FilledWorkbooksReadBackThroughTheBridge) {
  REQUIRE_BRIDGE();
  TWorkbook book;
  book.Open(test::FixturePackage(), "quote.xlsm");
  Fill(book);
  book.CopySheet(0, 1);
  // The copy went in at position 1, so the former second sheet is now number 2.
  book.RenameSheet(2, "Colours");
  const int report = book.AddSheet("Report", 3);
  // The byte E9 is é in Windows-1252; the CSV is expected to return it as UTF-8.
  book.SetCellText(report, 1, 1, "Heading \xE9");
  TCellStyle bold;
  bold.Bold = true;
  bold.NumberFormat = "0.00";
  book.SetCellStyle(report, 1, 1, book.AddStyle(bold));
  book.MergeCells(report, {1, 1}, {1, 2});
  const auto csv = ConvertSheetsToCsv(book.SaveToBytes(), "quote.xlsm");
  ASSERT_EQ(csv.size(), 4u);
  const std::string& quote = csv.at("Quote");
  EXPECT_NE(quote.find("Model,価格表,  leading blanks,Price list"), std::string::npos) << quote;
  // Untouched formulas keep the cached values of the template; new ones are
  // calculated by the reader.
  EXPECT_NE(quote.find("Red,$12.50,12.5,20,Lists!A1Green"), std::string::npos) << quote;
  // The comma in the formatted number makes the CSV writer put quotes around it.
  EXPECT_NE(quote.find("Filled text,\"1,234.50\",15%"), std::string::npos) << quote;
  EXPECT_NE(quote.find("00123,2469"), std::string::npos) << quote;
  EXPECT_EQ(csv.at("Quote (2)"), quote);
  EXPECT_NE(csv.at("Report").find("Heading é"), std::string::npos);
}

TEST_F(BridgeTest, XlsTemplatesOpenFillAndSave) {
  REQUIRE_BRIDGE();
  test::TempFolder tmp("rvxls");
  const std::string xls = tmp / "template.xls";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before OpenFile reads it.
  std::ofstream(xls, std::ios::binary) << ConvertThroughBridge(test::FixturePackage(), "quote.xlsm", "xls");
  TWorkbook book;
  book.OpenFile(xls);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Quote", "Lists"}));
  EXPECT_EQ(book.Cell(0, 1, 1).Text, "Model");
  Fill(book);
  const std::string out = tmp / "filled.xls";
  book.SaveToFile(out);
  const auto csv = ConvertSheetsToCsv(test::ReadFileBytes(out), out);
  EXPECT_NE(csv.at("Quote").find("Filled text,\"1,234.50\",15%"), std::string::npos) << csv.at("Quote");
  EXPECT_NE(csv.at("Quote").find("00123,2469"), std::string::npos) << csv.at("Quote");
  // An .xlt template saves as a template.
  const std::string xlt = tmp / "filled.xlt";
  book.SaveToFile(xlt);
  TWorkbook again;
  again.OpenFile(xlt);
  EXPECT_EQ(again.Cell(0, 3, 1).Text, "Filled text");
}

TEST_F(BridgeTest, AMissingProgramNamesThePackage) {
  // No real bridge is needed here, so the test does not skip when the program is absent.
  BridgeSettings().ProgramPath = "/nonexistent/soffice";
  test::TempFolder tmp("rvxls");
  const std::string xls = tmp / "template.xls";
  std::ofstream(xls, std::ios::binary) << "whatever";
  TWorkbook book;
  try {
    book.OpenFile(xls);
    FAIL() << "opened without the bridge";
  } catch (const EExcelError& e) {
    EXPECT_NE(std::string(e.what()).find("libreoffice-calc-nogui"), std::string::npos) << e.what();
  }
  // Opening an .xlsx works without the bridge; saving as .xls does not, and the failed save must
  // leave no file behind.
  book.Open(test::FixturePackage("minimal"), "minimal.xlsx");
  EXPECT_THROW(book.SaveToFile(tmp / "out.xls"), EExcelError);
  EXPECT_FALSE(std::filesystem::exists(tmp / "out.xls"));
}

TEST_F(BridgeTest, AHangingProgramIsStoppedAtTheTimeOut) {
  test::TempFolder tmp("rvhang");
  const std::string fake = tmp / "soffice";
  // The fake program starts a child of its own: the whole group must go.
  std::ofstream(fake) << "#!/bin/sh\nsleep 60 &\nsleep 60\n";
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  BridgeSettings().ProgramPath = fake;
  BridgeSettings().TimeoutSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  try {
    ConvertThroughBridge("bytes", "a.xls", "xlsx");
    FAIL() << "no time-out";
  } catch (const EExcelError& e) {
    EXPECT_NE(std::string(e.what()).find("did not finish within 1 seconds"), std::string::npos) << e.what();
  }
  // The limit lies well above the one-second time-out and well below the 60 seconds of sleep, so
  // waiting for either sleeping process would fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // A failing program's own words reach the error.
  std::ofstream(fake) << "#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 1\n";
  // The longer time-out makes sure that the error comes from the program's exit and not from the
  // clock.
  BridgeSettings().TimeoutSeconds = 10;
  try {
    ConvertThroughBridge("bytes", "a.xls", "xlsx");
    FAIL() << "no error";
  } catch (const EExcelError& e) {
    EXPECT_NE(std::string(e.what()).find("source file could not be loaded"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rv
