/*
 * Runs the built demo program as a child process and examines its PDF with qpdf and the pdfinfo,
 * pdffonts, pdftotext and pdfimages tools, which must be installed along with xmllint. The
 * program's tests write into a fresh temporary folder, so counting its entries shows leftovers.
 * The last test works in this process instead and checks that the demo sheet survives loading and
 * saving byte for byte.
 */
#include "output/demo/DemoQuote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "sheets/controls/RVControlRegistry.h"
#include "sheets/form/RVForm.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

test::TCommandResult RunDemo(const std::string& out) {
  // Standard error is merged in, so the exact comparison of a good run's output also shows that no
  // warning was printed.
  return test::RunCommand(std::string(RV_DEMO_PROGRAM) + " " + test::ShellQuote(out) + " 2>&1");
}

// Words in after follow the file name, as pdftotext needs: its "-" there sends the text to
// standard output. A failing tool is recorded, but its output is still returned.
std::string Tool(const std::string& command, const std::string& file, const std::string& after = "") {
  const test::TCommandResult r = test::RunCommand(command + " " + test::ShellQuote(file) + " " + after + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << command << ": " << r.output;
  return r.output;
}

TEST(DemoQuote, WritesTheFilledQuote) {
  test::TempFolder folder;
  const std::string out = folder / "quote.pdf";
  const test::TCommandResult r = RunDemo(out);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, out + "\npages: 2\noutline: RVD-100 (A) Ravlen Demo Kettle\n");
  EXPECT_NE(Tool("qpdf --check", out).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_NE(Tool("pdfinfo", out).find("\nPages:           2\n"), std::string::npos);
  // Every face the page was measured with is in the file, as a subset: a
  // reader without it would draw another at these widths.
  std::istringstream fonts(Tool("pdffonts", out));
  std::string row;
  int rows = 0;
  // Skips the two heading lines of pdffonts.
  for (int header = 0; header < 2 && std::getline(fonts, row); ++header) {}
  for (; std::getline(fonts, row); ++rows)
    EXPECT_TRUE(std::regex_search(row, std::regex("^[A-Z]{6}\\+[^ ]+ +TrueType +WinAnsi +yes +yes "))) << row;
  // Without this an empty font list would pass, as the loop above would check nothing.
  EXPECT_GE(rows, 2);
  const std::string text = Tool("pdftotext -layout", out, "-");
  for (const char* value : {"Ravlen Demo Kettle", "RVD-100", "24.95", "Stainless steel", "Base and cord", "Carton",
                            "Cost Breakdown"})
    EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
  EXPECT_EQ(text.find("\xC2\xAC"), std::string::npos) << "no null marks on the page";
  EXPECT_NE(Tool("pdfimages -list", out).find(" jpeg "), std::string::npos) << "the drawn picture";
  // Only the file itself, no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(DemoQuote, UnwritableOutputsExitWithOneLine) {
  test::TempFolder folder;
  fs::create_directory(folder / "a folder");
  struct Case {
    std::string out, reason;
  };
  // For /proc/quote.pdf only the path is expected, which leaves the wording of the reason open.
  const Case cases[] = {
      {folder / "missing/quote.pdf", "does not exist"},
      {folder / "a folder", "it is a folder"},
      {"/proc/quote.pdf", "/proc/quote.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const test::TCommandResult r = RunDemo(c.out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.out), std::string::npos) << r.output;
    // Searches again from one past the first hit; finding nothing means the path appears once.
    EXPECT_EQ(r.output.find(c.out, r.output.find(c.out) + 1), std::string::npos) << "the file named twice: " << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
  }
  EXPECT_FALSE(fs::exists(folder / "missing"));
  // The one entry is "a folder", made above.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(RunDemo("").exitCode, 2);
}

TEST(DemoQuote, DemoSheetIsValidAndReloadsEqual) {
  const std::string file = std::string(RV_DEMO_FOLDER) + "/Demo Retailer.rvx";
  Tool("xmllint --noout", file);
  Tool("xmllint --noout", std::string(RV_DEMO_FOLDER) + "/Demo Products.xml");
  RegisterSheetControlClasses();
  TRVForm sheet;
  sheet.LoadFromFile(file);
  ASSERT_EQ(sheet.PageCount(), 2);
  const std::string saved = sheet.SaveToBytes(false);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream original;
  original << in.rdbuf();
  // Compared as a plain truth value so that a failure does not print both files. An edit to the
  // demo sheet must keep the exact bytes the sheet would save.
  EXPECT_TRUE(saved == original.str()) << "the file is as the sheet saves it";
  test::TempFolder folder;
  { std::ofstream(folder / "again.rvx", std::ios::binary) << saved; }
  TRVForm again;
  // The stream in the braces above is closed by now, so the file is complete.
  again.LoadFromFile(folder / "again.rvx");
  EXPECT_TRUE(again.SaveToBytes(false) == saved);
}

}  // namespace
}  // namespace rv
