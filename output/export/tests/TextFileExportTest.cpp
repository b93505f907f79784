// The text-file export of a sheet loaded from its file: its three blocks
// run over the products, write through the XML writer library and reach
// only the export folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ExportSheetFixture.h"
#include "output/export/FormExportSheet.h"
#include "output/export/TextFileExport.h"
#include "platform/stream/Stream.h"
#include "sheets/calc/NorvScriptLibrary.h"

namespace rv {
namespace {

// The script source of the three blocks, in the order the tests give them in braces: the first
// runs before the products, the second once for each product, the last afterwards. An empty string
// is a block with nothing to do.
struct Blocks {
  std::string initialize, exportProduct, finalize;
};

// Appends its argument to the global "log".
constexpr const char* kLog = "SetGlobal(\"log\", GetGlobal(\"log\") & ";

// Holds one grid, one loaded sheet and one exporter for a test. LoadSheet must come before Run,
// because Run passes *input, which is null until a sheet has been loaded. The exporter is there
// from the start, and Fresh replaces it.
class TextFileExport : public ::testing::Test {
protected:
  TextFileExport() { test::FillExportGrid(grid); }

  // A sheet file with these blocks, loaded into sheet.  A file keeps no
  // empty block list (a sheet read from it gets the default blocks), so
  // without withBlocks the loaded sheet's list is emptied.
  void LoadSheet(const Blocks& b, bool withBlocks = true) {
    const std::string sheetFile = dir / "Retailer.rvx";
    test::MakeExportSheetFile(sheetFile, [&](TRVForm& f) {
      TRVTextFileDefs2009& defs = f.TextFileDefs2009();
      defs.AskForPics = true;
      TRVCalcBlockList& list = defs.Blocks;
      list.GetBlock(list.IndexOf("Initialize")).SetText(b.initialize);
      list.GetBlock(list.IndexOf("ExportProduct")).SetText(b.exportProduct);
      list.GetBlock(list.IndexOf("Finalize")).SetText(b.finalize);
    });
    sheet = std::make_unique<TRVForm>();
    sheet->LoadFromFile(sheetFile);
    if (!withBlocks) sheet->TextFileDefs2009().Blocks.Clear();
    // Made from the sheet just loaded, so it is remade whenever the sheet is replaced.
    input = std::make_unique<TRVFormExportSheet>(*sheet);
  }
  void Fresh() { exporter = std::make_unique<TRVTextFileExporter2009>(); }
  void Run(TRVProductDataGrid& products, const std::string& fileName) {
    exporter->Execute(*input, products, {}, {}, false, fileName, nullptr);
  }
  // Reads the global straight from the exporter's script library, where it can still be found
  // after Execute has returned or thrown. A run that never set the global gives an empty string.
  std::string Log() {
    auto& globals = exporter->Calculator().ScriptLibrary().Globals();
    auto it = globals.find("log");
    return it == globals.end() ? std::string() : it->second.ToString();
  }

  test::TempFolder dir{"textexp"};
  TRVProductDataGrid grid;
  std::unique_ptr<TRVForm> sheet;
  std::unique_ptr<TRVFormExportSheet> input;
  std::unique_ptr<TRVTextFileExporter2009> exporter = std::make_unique<TRVTextFileExporter2009>();
};

TEST_F(TextFileExport, WriterScriptOverTheProductsWritesIntoANewNestedFolder) {
  // The writer made in the first block reaches the other two through the global w. The last block
  // closes it, before the test looks at the file.
  LoadSheet({"w = TNorvXMLWriter.CreateWithFilename(filename)\r\nw.OpenElement(\"Products\")\r\nSetGlobal(\"w\", w)",
             "w = GetGlobal(\"w\")\r\n"
             "If Q.ModelNumber <> \"M-3\" Then w.WriteFullElementWithAttributes(\"Product\", "
             "Array(makeAttr(\"total\", Q.Total)), Q.Name)",
             "w = GetGlobal(\"w\")\r\nw.Close"});
  const std::string file = dir / "out/nested/products.xml";
  ASSERT_FALSE(std::filesystem::exists(dir / "out"));
  Run(grid, file);
  const test::TCommandResult lint = test::LintExport(file);
  ASSERT_EQ(lint.exitCode, 0) << lint.output;
  // Three products are run and the script skips M-3, so two elements remain.
  EXPECT_EQ(test::LintExport(file, "count(/Products/Product)").output, "2");
  EXPECT_EQ(test::LintExport(file, "string(/Products/Product[2]/@total)").output, "3");
  EXPECT_NE(ReadWholeFile(file).find(">Caf\xC3\xA9 &amp; Co</Product>"), std::string::npos);
  // The sheet is left filled from the last product.
  EXPECT_EQ(sheet->GetModelNumber(), "M-3");
}

TEST_F(TextFileExport, RoutinesRunOnceEachAroundOneCallPerProduct) {
  // Each call adds E and the model number, so the log shows both how often the block ran and in
  // which order.
  const std::string logProduct = std::string(kLog) + "\"E\" & Q.ModelNumber)";
  struct Case {
    const char* name;
    Blocks blocks;
    int rows;
    std::string log;
    const char* error;  // a part of the error's text, or ""
  } cases[] = {
      {"three rows",
       {std::string(kLog) + "\"I\" & dgDataRowCount & askForPics)", logProduct, std::string(kLog) + "\"F\")"},
       3, "I3TrueEM-1EM-2EM-3F", ""},
      {"no rows", {std::string(kLog) + "\"I\" & dgDataRowCount)", logProduct, std::string(kLog) + "\"F\")"}, 0, "I0F", ""},
      {"the file name",
       {std::string(kLog) + "filename)", "", ""}, 1, dir / "export.txt", ""},
      {"run-time error stops the run",
       {std::string(kLog) + "\"I\")",
        logProduct + "\r\na = Array(1)\r\nIf Q.ModelNumber = \"M-2\" Then a(5) = 1", std::string(kLog) + "\"F\")"},
       3, "IEM-1EM-2", "Subscript out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new exporter starts without the log global, so nothing from the previous case can show up
    // in this one.
    Fresh();
    LoadSheet(c.blocks);
    TRVProductDataGrid rows;
    // Filled with three rows and then cut from the end, so a count of one keeps M-1 and a count of
    // zero gives an empty grid.
    test::FillExportGrid(rows);
    while (rows.RowCount() > c.rows) rows.DeleteRow(rows.RowCount() - 1);
    std::string error;
    try {
      Run(rows, dir / "export.txt");
    } catch (const ERVScriptError& e) {
      error = e.what();
    }
    // Checked after an error too. On M-2 the append comes before a(5) = 1, which lies outside the
    // one-element array, so the log holds EM-2 but neither EM-3 nor F.
    EXPECT_EQ(Log(), c.log);
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else EXPECT_EQ(error, "");
  }
}

TEST_F(TextFileExport, ACompileErrorRaisesWithItsBlockAndLineBeforeAnythingRuns) {
  // The bad If is the second line of the second block. Initialize is valid and would log I, so the
  // empty log at the end shows that ExportProduct is compiled before Initialize runs.
  LoadSheet({std::string(kLog) + "\"I\")", "x = 1\r\nIf Then", ""});
  try {
    Run(grid, dir / "export.txt");
    ADD_FAILURE() << "no error";
  } catch (const ERVCompileError& e) {
    EXPECT_NE(std::string(e.what()).find("(ExportProduct, line 2)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(TextFileExport, ASheetWithoutBlocksFailsOnTheMissingInitialize) {
  LoadSheet({}, false);
  EXPECT_THROW(Run(grid, dir / "export.txt"), ERVScriptError);
}

TEST_F(TextFileExport, WritersReachOnlyTheExportAndTemporaryFolders) {
  test::TempFolder temp("textexptmp");
  struct Case {
    std::string name;
    std::string written;  // where the file lands; "" when refused
  } cases[] = {
      {"side.xml", dir / "out/side.xml"},
      {temp / "work.xml", temp / "work.xml"},
      {"../x.xml", ""},
      {dir / "x.xml", ""},
      {"/tmp/elsewhere.xml", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    exporter->SetTempFolder(temp / "");
    LoadSheet({"w = TNorvXMLWriter.CreateWithFilename(\"" + c.name + "\")\r\nw.WriteComment(\"x\")\r\nw.Close", "", ""});
    std::string error;
    try {
      // The export file is in out, so side.xml lands in out/side.xml. Both ../x.xml and the full
      // path of x.xml name a file one level above the export folder and are refused.
      Run(grid, dir / "out/export.txt");
    } catch (const ERVScriptError& e) {
      error = e.what();
    }
    if (c.written.empty()) {
      EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(std::filesystem::exists(c.written));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.xml"));
}

TEST_F(TextFileExport, RunQueryGoesToTheQueryService) {
  LoadSheet({"RunQuery(\"Retail\", \"SELECT Name FROM Products\", dgData)", "", ""});
  std::string seen;
  const TRVDataGrid* seenGrid = nullptr;
  exporter->OnRunQuery = [&](TRVTextFileExporter2009& sender, const std::string& db, TRVDataGrid& g,
                            const std::string& sql) {
    EXPECT_EQ(&sender, exporter.get());
    seen = db + "|" + sql;
    seenGrid = &g;
  };
  Run(grid, dir / "export.txt");
  EXPECT_EQ(seen, "Retail|SELECT Name FROM Products");
  EXPECT_EQ(seenGrid, &grid);

  struct Case {
    const char* script;
    bool withService;
    const char* error;
  } cases[] = {
      {"RunQuery(\"Retail\", \"SELECT 1\", dgData)", false, "no query service"},
      {"RunQuery(\"Retail\", \"SELECT 1\", \"grid\")", true, "is not a data grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TRVTextFileExporter2009 fresh;
    // The copied handler expects the first exporter as its sender and would report a failure if
    // fresh called it. The case with a string in place of the grid must therefore fail before the
    // query service is reached.
    if (c.withService) fresh.OnRunQuery = exporter->OnRunQuery;
    LoadSheet({c.script, "", ""});
    try {
      fresh.Execute(*input, grid, {}, {}, false, dir / "export.txt", nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ERVScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rv
