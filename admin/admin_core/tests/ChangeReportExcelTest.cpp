// The workbooks of a change report, read back with openpyxl: one per user,
// the empty first worksheet and one per database, the header row, where
// the quote sheets and dates land, and the column widths' rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "admin/admin_core/tests/ChangeReportFixture.h"
#include "platform/fonts/FontMetrics.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Longer than its header and wider than the minimum, so that the product column's width is set by
// a value in one sheet and by the header in the other.
constexpr const char* kLongName = "An exceptionally long product name, wider than any header";

// Dec 9, 2025 6:00 pm and Nov 29, 2025 12:00 pm.
constexpr double kQuoteDay = 46000.75, kMasterDay = 45990.5;

class ChangeReportExcelTest : public ::testing::Test {
protected:
  // The data holds the awkward cases: user names that look like paths, a database name with
  // brackets, which a worksheet name may not contain, and a master date of 0 for M2, which must
  // give an empty cell. Alice alone has rows in both databases, so her workbook is the one read
  // back.
  void SetUp() override {
    test::MakeChangeReport(report_.path(),
                           {{1, "alice", "Alice Archer", "alice@example.com"}, {2, "../bob", "Bob", "b@example.com"},
                            {3, "..", "Dots", "d@example.com"}},
                           {{10, "Hardware", "Spring Quote"}, {20, "Light[s]", "Lamps Quote"}},
                           {{1, 10, "M1", "01", kLongName, kMasterDay, kQuoteDay, "PRICE", "F"},
                            {1, 10, "M2", "02", "Nut", 0, kQuoteDay, "PRICE", "F"},
                            {1, 20, "L1", "01", "Lamp", kMasterDay, kQuoteDay, "COLOR", "F"},
                            {2, 10, "M4", "04", "Screw", kMasterDay, kQuoteDay, "PRICE", "F"},
                            {3, 10, "M5", "05", "Pin", kMasterDay, kQuoteDay, "PRICE", "F"}});
    admin_.Prefs.Databases = {"Hardware", "Light[s]"};
  }

  std::string ReadBack(const std::string& file) {
    // For each sheet after the first, the script prints the header row, the style of B1 beside the
    // text and style of A4, the rows from 6 down and the widths of columns B to F. The expected
    // text below follows this layout line by line, so the two must change together.
    const std::string py =
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print('|'.join(wb.sheetnames))\n"
        "print(wb.active.title)\n"
        "for ws in wb.worksheets[1:]:\n"
        "    print('|'.join(str(ws.cell(1, c).value) for c in range(1, 7)))\n"
        "    print(ws.cell(1, 2).font.b, ws.cell(1, 2).alignment.horizontal, ws.cell(4, 1).value, ws.cell(4, 1).font.b)\n"
        "    for r in range(6, ws.max_row + 1):\n"
        "        print(r, '|'.join(str(ws.cell(r, c).value) for c in range(2, 7)))\n"
        "    print(' '.join('%.6f' % ws.column_dimensions[c].width for c in 'BCDEF'))\n";
    // Error output is joined to the normal output, so a Python failure shows its traceback in the
    // test's message.
    const test::TCommandResult r =
        test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py) + " " + test::ShellQuote(file) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }

  test::TempFolder report_{"rvchangex"}, out_{"rvchangexo"};
  TChangeReportAdministrator admin_{report_.path()};
};

std::string Width(int pixels) {
  char buf[32];
  // At least 96 pixels, plus 15 of margin, at 7 pixels to a character, rounded to 1/256 of a
  // character. For 96 this is 111 * 256 / 7 = 4059.43, rounded to 4059, and so 15.855469.
  std::snprintf(buf, sizeof buf, "%.6f", std::round((std::max(pixels, 96) + 15) * 256.0 / 7.0) / 256.0);
  return buf;
}

TEST_F(ChangeReportExcelTest, OneWorkbookPerUserWithASheetPerDatabase) {
  std::vector<TChangeReportFile> files;
  admin_.ExportToExcel(out_.path(), true, 0, &files);
  ASSERT_EQ(files.size(), 3u);
  // Names from the report pass the path guard: a name that cannot be a
  // file name of its own becomes user<n>.
  EXPECT_EQ(files[0].File, out_ / "user1.xlsx");  // ".." sorts first
  // The slash becomes an underscore, so "../bob" stays a plain file name inside the output folder
  // instead of climbing out of it.
  EXPECT_EQ(files[1].File, out_ / ".._bob.xlsx");
  EXPECT_EQ(files[2].File, out_ / "alice.xlsx");
  EXPECT_EQ(files[2].FullName, "Alice Archer");
  EXPECT_EQ(files[2].Email, "alice@example.com");
  for (const auto& entry : std::filesystem::directory_iterator(out_.path()))
    EXPECT_EQ(entry.path().parent_path(), out_.path());

  // The expected widths are measured here and not written as fixed numbers, because a machine
  // without Arial gets a fallback face with other measures.
  const TFontFaceRef arial = FontFaceOrFallback("Arial", false, false);
  const int px = PixelHeightFor(10, 96);
  // A column takes the wider of its header and its longest value, so both are measured.
  const std::string dateWidth = Width(std::max(arial->TextWidth("Dec 9, 2025 6:00 pm", px),
                                               arial->TextWidth("Quote Last Revised", px)));
  const std::string masterWidth = Width(std::max(arial->TextWidth("Nov 29, 2025 12:00 pm", px),
                                                 arial->TextWidth("Master Last Revised", px)));
  // In both sheets the quote's name stands in A4 and the products begin at row 6. DashCode has the
  // plain minimum width, as its header and codes are short.
  EXPECT_EQ(ReadBack(files[2].File),
            "Sheet1|Hardware|Light_s_\n"
            "Sheet1\n"
            "None|ModelNumber|DashCode|Product Name|Quote Last Revised|Master Last Revised\n"
            "True center Spring Quote True\n"
            "6 M1|01|" + std::string(kLongName) + "|Dec 9, 2025 6:00 pm|Nov 29, 2025 12:00 pm\n"
            "7 M2|02|Nut|Dec 9, 2025 6:00 pm|None\n" +
                Width(arial->TextWidth("ModelNumber", px)) + " " + Width(96) + " " +
                Width(arial->TextWidth(kLongName, px)) + " " + dateWidth + " " + masterWidth + "\n"
            "None|ModelNumber|DashCode|Product Name|Quote Last Revised|Master Last Revised\n"
            "True center Lamps Quote True\n"
            "6 L1|01|Lamp|Dec 9, 2025 6:00 pm|Nov 29, 2025 12:00 pm\n" +
                Width(arial->TextWidth("ModelNumber", px)) + " " + Width(96) + " " +
                Width(arial->TextWidth("Product Name", px)) + " " + dateWidth + " " + masterWidth + "\n");
}

TEST_F(ChangeReportExcelTest, BySheetTheProductTakesOneColumn) {
  // The false passed below folds model number, dash code and name into one text, such as "M2 (02)
  // - Nut".
  admin_.Prefs.Databases = {"Hardware"};
  std::vector<TChangeReportFile> files;
  admin_.ExportToExcel(out_.path(), false, 0, &files);
  ASSERT_EQ(files.size(), 3u);
  const std::string text = ReadBack(files[2].File);
  // Two columns fewer are used, so the last two of the cells read back are None.
  EXPECT_NE(text.find("None|Product|Quote Last Revised|Master Last Revised|None|None\n"), std::string::npos) << text;
  EXPECT_NE(text.find("7 M2 (02) - Nut|Dec 9, 2025 6:00 pm|None|None|None\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace rv
