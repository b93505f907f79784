// The XML output of a sheet loaded from its file: the template runs over
// the products with the sheet's own fields and calc blocks.
#include <gtest/gtest.h>

#include "ExportSheetFixture.h"
#include "output/export/FormExportSheet.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

TEST(FormExportSheet, XMLTemplateOfASheetFileRunsOverEveryProduct) {
  test::TempFolder dir("xmlform");
  const std::string sheetFile = dir / "Retailer.rvx";
  test::MakeExportSheetFile(sheetFile, [](TRVForm& f) {
    f.XMLScript() =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Products>\r\n"
        "{{START_PRODUCT}}\r\n"
        "  {{Tag(\"Product\", \"model=\" & Q.ModelNumber & \"|total=\" & Q.Total, Q.Name)}}\r\n"
        "{{END_PRODUCT}}\r\n"
        "</Products>\r\n";
  });
  TRVForm sheet;
  sheet.LoadFromFile(sheetFile);
  TRVProductDataGrid grid;
  test::FillExportGrid(grid);

  TRVFormExportSheet input(sheet);
  xmloutput::TRVXMLExporter exporter;
  const std::string file = dir / "retailer.xml";
  ASSERT_EQ(exporter.Execute(input, grid, nullptr, 0, file, nullptr, "M-3", ""), xmloutput::TXMLOutputResult::Written);
  const test::TCommandResult lint = test::LintExport(file);
  ASSERT_EQ(lint.exitCode, 0) << lint.output << "\n" << ReadWholeFile(file);
  EXPECT_EQ(test::LintExport(file, "count(//Product)").output, "3");
  // Total comes from the sheet's own calc block, run as each row is filled.
  EXPECT_EQ(test::LintExport(file, "string(//Product[@model='M-1']/@total)").output, "42");
  EXPECT_EQ(test::LintExport(file, "string(//Product[@model='M-2']/@total)").output, "3");
  EXPECT_EQ(test::LintExport(file, "string(//Product[3])").output, "A<B");
  EXPECT_NE(ReadWholeFile(file).find(">Caf\xC3\xA9 &amp; Co</Product>"), std::string::npos);
  // The sheet is left filled from the last product.
  EXPECT_EQ(sheet.GetModelNumber(), "M-3");
}

}  // namespace
}  // namespace rv
