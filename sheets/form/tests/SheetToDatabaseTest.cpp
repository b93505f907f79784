// A sheet from end to end: its tables made from its fields, three products
// filled into it, edited and recalculated, written back into product rows
// and saved through the table layer, then read from outside with sqlite3.
#include <gtest/gtest.h>

#include <string>

#include "core/codes/RequestCodes.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"
#include "platform/db/Database.h"
#include "platform/db/tests/SqliteShell.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetFieldDefs.h"
#include "sheets/form/SheetGridRoutines.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::kTable;

TEST(SheetToDatabase, FilledEditedAndRecalculatedProductsReachTheTable) {
  test::TempFolder temp("rvsheetdb");
  auto sheet = test::LoadedSheet();

  TRVFieldDefListObjectList lists;
  BuildFieldDefListsFromForm(lists, *sheet);
  TRVDBISAMDataInterface data;
  data.SetPrivateDir(temp.path());
  data.SetDirectory(temp.path());
  ASSERT_TRUE(IsResultCode(data.OpenTables(&lists, kTable)));

  TRVProductDataGrid products;
  test::ProductRow(products, {{"Cost", "3"}, {"Supplier", "North"}, {"Colour", "R"}}, "M-1");
  test::ProductRow(products, {{"Cost", "5"}, {"Supplier", "South"}, {"Colour", "B"}}, "M-2");
  test::ProductRow(products, {{"Cost", "7"}, {"Supplier", "East"}, {"Colour", "R"}}, "M-3");

  TRVProductDataGrid rows;
  for (int row = 0; row < products.RowCount(); ++row) {
    sheet->SetQuoteData(products, nullptr, nullptr, row);
    // The second product is edited on the sheet: its cost changes, and
    // the forward calculation follows.
    if (products.GetModelNumber(row) == "M-2") {
      sheet->ChangeData(&test::Control<TRvcFloatEdit>(*sheet, "edCost"), "Cost", 0, "6");
      sheet->ChangeData(&test::Control<TRvcEdit>(*sheet, "edSupplier"), "Supplier", 0, "West");
    }
    sheet->Recalculate(false);
    FormToProductGrid(rows, *sheet, {.Mode = 1});
  }
  ASSERT_EQ(rows.RowCount(), 3);
  ASSERT_EQ(data.SaveProducts(rows, true, true, false), RESULT_OK);

  const std::string file = temp / db::Database::kFileName;
  EXPECT_EQ(db::RunSqliteShell(file, "SELECT ModelNumber, DashCode, Cost, Total, Supplier, Colour FROM Products "
                                     "ORDER BY ModelNumber"),
            "M-1|A|3.0|6.0|North|R\n"
            "M-2|A|6.0|12.0|West|B\n"
            "M-3|A|7.0|14.0|East|R\n");
  EXPECT_EQ(db::RunSqliteShell(file, "SELECT count(*), min(stdVersion), max(stdVersion) FROM Products"), "3|1|1\n");
}

}  // namespace
}  // namespace rv
