/*
 * Runs whole XML templates through the exporter and judges the file it leaves. The fixture's sheet
 * supplies the template and is also the calculation host: for a product the exporter has it fill
 * its two links from a grid row, and the script reads them as Q.Name and Q.Price. The results are
 * checked with the xmllint command, which must be installed, and byte by byte where the encoding
 * matters. The failure tests put an earlier file in place first and expect to find it unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "output/export/XMLOutput.h"
#include "output/export/XMLScriptLibrary.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/SheetEnvironment.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::xmloutput {
namespace {

// A sheet with the fields Name and Price, filled from the grid's Product
// columns of the same names, keeping the rows it was filled from.
class FixtureSheet : public IXMLOutputSheet, public ICalculationHost {
public:
  FixtureSheet() {
    for (const char* field : {"Name", "Price"}) {
      links_.push_back(std::make_unique<TRVLink>(nullptr));
      TRVLink& link = *links_.back();
      link.SetDataTable("Product");
      link.SetDataName(field);
      link.SetDataType(dtString);
      Links.AddControlLink(&link);
    }
    Links.SortAndMerge();
  }

  std::string Template;
  TRVControlLinkList Links;
  SheetEnvironment Env;
  script::Limits Limits;
  std::vector<int> FilledRows;

  std::string XMLScript() const override { return Template; }
  ICalculationHost& CalculationHost() override { return *this; }
  void SetQuoteData(TRVProductDataGrid& grid, int row) override {
    // Records the order in which the exporter visits the rows, repeats included.
    FilledRows.push_back(row);
    for (const char* field : {"Name", "Price"})
      Links.SetData(grid.GetCell(grid.IndexOfColumn("Product", field), row), field, 0);
  }
  TRVControlLinkList* CalcLinks() override { return &Links; }
  const SheetEnvironment& CalcEnvironment() override { return Env; }
  script::Limits CalcLimits() override { return Limits; }

private:
  // Owns the links; the public list is given only their addresses.
  std::vector<std::unique_ptr<TRVLink>> links_;
};

class XMLOutput : public ::testing::Test {
protected:
  // Each row gives the model number and the dash number, then the two added columns. The values
  // cover a character outside ASCII, markup characters, quotes and an empty price.
  XMLOutput() {
    grid.AddColumn("Product", "Name", dtString);
    grid.AddColumn("Product", "Price", dtString);
    grid.AddRow({"M-1", "", "Caf\xE9 & Co", "1.50"});
    grid.AddRow({"M-2", "A", "Plain", "2"});
    grid.AddRow({"M-3", "", "A<B \"quoted\"", ""});
  }

  TXMLOutputResult Run(const std::string& model = {}, const std::string& dash = {}) {
    return exporter.Execute(sheet, grid, nullptr, 0, file, nullptr, model, dash);
  }
  // Without an XPath, xmllint only checks that the file is well formed, and the exit code tells
  // the result. With one it prints what the expression gives. Error text is merged into the output
  // so that a failed assertion can show it.
  static test::TCommandResult Lint(const std::string& file, const std::string& xpath = {}) {
    test::TCommandResult r = test::RunCommand("xmllint " + (xpath.empty() ? std::string("--noout") : "--xpath " + test::ShellQuote(xpath)) +
                            " " + test::ShellQuote(file) + " 2>&1");
    r.output = test::TrimLineBreaks(r.output);
    return r;
  }

  test::TempFolder dir{"xmlout"};
  std::string file = dir / "retailer.xml";
  TRVProductDataGrid grid;
  FixtureSheet sheet;
  TRVXMLExporter exporter;
};

// currentProduct counts from 0, so the index attributes are 0, 1 and 2. TagNE leaves out the Price
// element of M-3, whose price is empty, so three products give two prices.
constexpr const char* kProductsTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Products count=\"{{xOut(NUM_PRODUCTS)}}\">\r\n"
    "{{START_PRODUCT}}\r\n"
    "  <Product index=\"{{xOut(currentProduct)}}\">{{Tag(\"Name\", \"\", Q.Name)}}"
    "{{TagNE(\"Price\", \"currency=EUR\", Q.Price)}}</Product>\r\n"
    "{{END_PRODUCT}}\r\n"
    "</Products>\r\n";

TEST_F(XMLOutput, TemplateRunsOverEveryProductIntoAWellFormedFile) {
  sheet.Template = kProductsTemplate;
  EXPECT_EQ(Run("M-2", "a"), TXMLOutputResult::Written);
  // Row 1 comes first because the product named in the call, M-2 with dash A, is filled before the
  // loop; the lower-case a matches it. The loop then goes through rows 0, 1 and 2.
  EXPECT_EQ(sheet.FilledRows, (std::vector<int>{1, 0, 1, 2}));
  const test::TCommandResult lint = Lint(file);
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  EXPECT_EQ(Lint(file, "count(//Product)").output, "3");
  EXPECT_EQ(Lint(file, "string(/Products/@count)").output, "3");
  EXPECT_EQ(Lint(file, "string(//Product[@index='2']/Name)").output, "A<B \"quoted\"");
  EXPECT_EQ(Lint(file, "count(//Price)").output, "2");
  const std::string bytes = ReadWholeFile(file);
  EXPECT_NE(bytes.find("<Name>Caf\xC3\xA9 &amp; Co</Name>"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<Price currency=\"EUR\" >1.50</Price>"), std::string::npos) << bytes;
  // The last nextProduct moves the counter from 2 to 3, the number of products, and that ends the
  // loop.
  EXPECT_EQ(exporter.CurrentProduct, 3);
}

TEST_F(XMLOutput, TheDeclarationChoosesTheFileEncoding) {
  struct Case {
    const char* head;
    std::string name;
  } cases[] = {
      {"", "Caf\xC3\xA9"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "Caf\xC3\xA9"},
      {"<?xml version=\"1.0\" encoding='ISO-8859-1'?>", "Caf\xE9"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Caf\xE9"},
  };
  // The grid holds the accented letter as the single byte E9. UTF-8 output turns it into C3 A9,
  // also when the template declares no encoding, while the two single-byte encodings keep E9.
  grid.SetCell(grid.IndexOfColumn("Product", "Name"), 0, "Caf\xE9");
  for (const Case& c : cases) {
    sheet.Template = std::string(c.head) + "<n>{{xOut(Q.Name)}}</n>";
    ASSERT_EQ(Run(), TXMLOutputResult::Written);
    EXPECT_EQ(ReadWholeFile(file), std::string(c.head) + "<n>" + c.name + "</n>") << c.head;
    EXPECT_EQ(Lint(file).exitCode, 0) << c.head;
  }
}

TEST_F(XMLOutput, FailuresRaiseAndKeepTheEarlierFile) {
  struct Case {
    const char* name;
    const char* xmlTemplate;
    bool compileError;
  } cases[] = {
      {"run-time error", "<a>{{gotoProduct(7)}}</a>", false},
      {"library error", "<a>{{Tag(\"no name\", \"\", Q.Name)}}</a>", false},
      {"compile error", "<a>{{If Then}}</a>", true},
  };
  for (const Case& c : cases) {
    WriteFileAtomic(file, "earlier");
    sheet.Template = c.xmlTemplate;
    TRVXMLExporter fresh;
    try {
      fresh.Execute(sheet, grid, nullptr, 0, file, nullptr, {}, {});
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ERVCompileError&) {
      EXPECT_TRUE(c.compileError) << c.name;
    } catch (const ERVScriptError& e) {
      EXPECT_FALSE(c.compileError) << c.name << ": " << e.what();
    }
    EXPECT_EQ(ReadWholeFile(file), "earlier") << c.name;
  }
}

TEST_F(XMLOutput, EmptyResultsAndEmptyGridsWriteNothing) {
  WriteFileAtomic(file, "earlier");
  // The script sets a variable and writes nothing, so there is no text to replace the earlier file
  // with.
  sheet.Template = "{{x = 1}}";
  EXPECT_EQ(Run(), TXMLOutputResult::Empty);
  EXPECT_EQ(ReadWholeFile(file), "earlier");

  TRVProductDataGrid none;
  sheet.Template = "<a/>";
  EXPECT_EQ(exporter.Execute(sheet, none, nullptr, 0, file, nullptr, {}, {}), TXMLOutputResult::NoProducts);
  EXPECT_EQ(ReadWholeFile(file), "earlier");

  // Without a file name the text goes to the list, unconverted.
  std::vector<std::string> list;
  sheet.Template = "<n>{{xOut(Q.Name)}}</n>";
  EXPECT_EQ(exporter.Execute(sheet, grid, nullptr, 0, {}, &list, {}, {}), TXMLOutputResult::Written);
  // xOut does not escape, so the ampersand stays bare, and the byte E9 stays as it is in the grid.
  EXPECT_EQ(list, std::vector<std::string>{"<n>Caf\xE9 & Co</n>"});
}

TEST_F(XMLOutput, TemplatesRunWithTheSheetsStepBudget) {
  sheet.Limits.maxSteps = 1000;
  // The loop never ends by itself. The limit of 1000 steps, which the sheet hands out through
  // CalcLimits, has to stop it.
  sheet.Template = "<a>{{WHILE True\r\nx = x + 1\r\nEND WHILE}}</a>";
  try {
    Run();
    ADD_FAILURE() << "no error";
  } catch (const ERVScriptError& e) {
    EXPECT_EQ(e.ErrorKind(), script::RuntimeError::Kind::StepLimit) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace rv::xmloutput
