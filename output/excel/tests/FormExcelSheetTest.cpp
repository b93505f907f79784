// A quote sheet designed in code, saved and loaded, exported to Excel
// through its own fields, calc blocks and template.
#include <gtest/gtest.h>

#include "ExcelOutputFixture.h"
#include "output/excel/FormExcelSheet.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"

namespace rv {
namespace {

// Builds a quote form in memory, sends it through a save and load, and exports the loaded copy
// with one product row. AddEdit links each control to a field of the Products table; the calc
// block computes one field from another, and the cell commands place two fields on the Quote
// sheet. The workbook is then read back, so a loss at any of these stages shows in the final text.
template <class T>
void AddEdit(TRVPage& page, const std::string& name, const std::string& field, int top) {
  auto control = std::make_unique<T>();
  control->Name = name;
  control->Left = 96;
  control->Top = top;
  control->Width = 96;
  control->Height = 24;
  control->RVLink().SetDataName(field);
  control->RVLink().SetDataTable("Products");
  page.AddControl(std::move(control));
}

TEST(FormExcelSheet, TheSheetsFieldsAndCalculationsReachTheWorkbook) {
  TRVForm designed;
  designed.QuoteInfo().MainTable = "Products";
  designed.QuoteInfo().Name = "Retailer";
  TRVPage& page = designed.AddPage("Costs");
  AddEdit<TRvcEdit>(page, "edName", "Name", 10);
  AddEdit<TRvcFloatEdit>(page, "edCost", "Cost", 40);
  AddEdit<TRvcFloatEdit>(page, "edTotal", "Total", 70);
  TRVCalcBlockList& blocks = designed.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("If Q.Cost <> \"\" Then Q.Total = Q.Cost * 2");
  designed.ExcelTemplate() = test::TemplatePackage();
  designed.ExcelPassword() = "sesame-4711";
  TRVXLDefinitions& defs = designed.ExcelDefinitions();
  defs.OriginalFilename = "retailer.xlsx";
  TRVXLPage& quote = defs.GetPage(defs.AddPage("Quote"));
  // Only the name and the computed total are placed; the cost reaches the workbook just through
  // the calculation.
  for (const auto& [column, translation] : {std::pair{"B", "Q.Name"}, {"C", "Q.Total"}}) {
    auto cell = std::make_unique<TRVXLCellCommand>();
    cell->Column = column;
    cell->Row = 1;
    cell->Translation = translation;
    quote.AddCommand(std::move(cell));
  }
  // The export uses the reloaded form, so the template, definitions and calc block must survive
  // serialization.
  TMemoryStream bytes(designed.SaveToBytes(false));
  TRVForm sheet;
  sheet.LoadFromStream(bytes);

  TRVProductDataGrid grid;
  grid.AddColumn("Products", "Name", dtString);
  grid.AddColumn("Products", "Cost", dtString);
  // The first two values match the "M-1" and "" passed to Execute; "Bike" and "21" fill the two
  // added columns.
  grid.AddRow({"M-1", "", "Bike", "21"});
  test::TempFolder temp("xlform"), out("xlformout"), scripts("xlformpy");
  TRVExcelExporter exporter;
  exporter.SetTempFolder(temp / "");
  TRVFormExcelSheet input(sheet, "/sheets/Retailer.rvs");
  ASSERT_TRUE(exporter.Execute(input, grid, "M-1", "", 0, out / "quote.xlsx"));
  EXPECT_TRUE(exporter.Errors.empty());
  // Cost 21 doubled by ForwardCalcs gives 42, and print puts a blank between the two cells.
  EXPECT_EQ(test::CheckWorkbook(scripts, out / "quote.xlsx", "print(cell('Quote', 'B1'), cell('Quote', 'C1'))"), "Bike 42");
  // The write reservation's password is never logged.
  EXPECT_EQ(ReadWholeFile(temp / "Debug.txt").find("sesame"), std::string::npos);
}

}  // namespace
}  // namespace rv
