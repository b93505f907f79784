// A text export's queries reach the server through the client port: the
// answer fills the script's grid, and what the server refuses (a write, a
// database the user may not open) stops the script with the server's error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportSheetFixture.h"
#include "core/data/DataGrid.h"
#include "engine/clientport/tests/EngineServer.h"
#include "core/fielddefs/FieldDefs.h"
#include "engine/core/OpenForms.h"
#include "output/export/ExportQueries.h"
#include "output/export/FormExportSheet.h"
#include "sheets/calc/RVCalculator.h"

namespace rv {
namespace {

// The master sheet's one table, as the engine opens it for a database.
struct TMasterTable {
  TMasterTable() {
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      d.FieldDefs.Clear();
      auto list = std::make_unique<TRVFieldDefList>();
      list->VersionDate = 40000;
      list->KeyFields = {"ModelNumber", "DashCode"};
      list->AddFieldDef("Master_General", "", "ModelNumber", "", dtString, 16, "");
      list->AddFieldDef("Master_General", "", "DashCode", "", dtString, 16, "");
      d.FieldDefs.Add(std::move(list));
    });
  }
  ~TMasterTable() { InstallSheetContentLoader({}); }
};

TEST(ExportQueries, QueriesRunOnTheServerUnderTheUsersRights) {
  TMasterTable master;
  test::TEngineServer server;
  auto port = server.LoggedOnPort("clerk", "pw1");
  std::vector<bool> busy;
  TRVTextFileExporter2009 exporter;
  exporter.OnRunQuery = ClientPortQueryService(*port, [&](bool on) { busy.push_back(on); });

  TRVDataGrid grid;
  exporter.OnRunQuery(exporter, "Alpha", grid, "SELECT count(*) AS n FROM Master_General");
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "n"), 0), "0");
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));

  // Refused on the server: the error comes back, the grid keeps its rows
  // and the hourglass goes away all the same.
  for (const char* sql : {"DELETE FROM Master_General", "SELECT 1; DELETE FROM Master_General"}) {
    SCOPED_TRACE(sql);
    busy.clear();
    EXPECT_THROW(exporter.OnRunQuery(exporter, "Alpha", grid, sql), std::exception);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  }
  EXPECT_THROW(exporter.OnRunQuery(exporter, "../Alpha", grid, "SELECT 1"), std::exception);

  // From a sheet's script: the refusal stops the export with its text.
  test::TempFolder dir{"textquery"};
  const std::string sheetFile = dir / "Retailer.rvx";
  test::MakeExportSheetFile(sheetFile, [&](TRVForm& f) {
    TRVCalcBlockList& list = f.TextFileDefs2009().Blocks;
    list.GetBlock(list.IndexOf("Initialize")).SetText("RunQuery(\"Alpha\", \"DELETE FROM Master_General\", dgData)");
    list.GetBlock(list.IndexOf("ExportProduct")).SetText("");
    list.GetBlock(list.IndexOf("Finalize")).SetText("");
  });
  TRVForm sheet;
  sheet.LoadFromFile(sheetFile);
  TRVFormExportSheet input(sheet);
  TRVProductDataGrid products;
  test::FillExportGrid(products);
  try {
    exporter.Execute(input, products, {}, {}, false, dir / "out.txt", nullptr);
    ADD_FAILURE() << "the refused query did not stop the export";
  } catch (const ERVScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("not authorized (DELETE FROM Master_General)"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rv
