// bench-deps: client_core engine_core engine_users bench_fixtures platform_script
// Change reports, in one run:
// - a report over two sheets of 10,000 products each on the engine linked
//   into this program, against the same product-list and product requests
//   sent straight through the port and a plain loop comparing the fetched
//   fields;
// - the dependency analysis of a 2,000-line sheet script (assignments
//   inside ifs and cases, master and address values), against building the
//   plain syntax tree of the same parsed script alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "client/ChangeReportScriptParser.h"
#include "client/ChangeReporter.h"
#include "core/base/LocalTime.h"
#include "core/data/ProductDataGrid.h"
#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/system/EntryPoints.h"
#include "engine/users/UserDefs.h"
#include "platform/script/Parser.h"
#include "platform/script/SyntaxTree.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"

namespace {

// Each product on each sheet ends up with one change, so both report benchmarks expect 2 * 10,000
// = 20,000.
constexpr int kSheetProducts = 10000;
const char* const kPassword = "bench-pw";
// A name serves as the sheet's file name and, after "Retail_", as its table: RetailA keeps its
// products in Retail_RetailA.
const char* const kSheets[] = {"RetailA", "RetailB"};

// Starting at 100000 gives every model number six digits, M100000 to M109999, so text order and
// number order agree.
std::string Model(int i) { return "M" + std::to_string(100000 + i); }

// Builds a one-page sheet with a number edit linked to each field and writes it as name.rvx. The
// folder must end in a slash, since the path is made by plain joining.
void SaveSheet(const std::string& folder, const std::string& name, const std::string& table,
               const std::vector<std::string>& fields, const std::string& script) {
  rv::TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = table;
  rv::TRVPage& page = sheet.AddPage("Page");
  for (const std::string& field : fields) {
    auto edit = std::make_unique<rv::TRvcFloatEdit>();
    edit->Name = "ed" + field;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(table);
    page.AddControl(std::move(edit));
  }
  // The script replaces the text of the new form's "Translations" block; the master sheet passes
  // an empty script and keeps the block as it was.
  if (!script.empty()) sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText(script);
  sheet.SaveToFile(folder + name + ".rvx", false, true);
}

// Every product in one save; the price of the master's second save differs
// from what the sheets hold.
void SaveAll(rv::TRVClientPort& port, bool master, const std::string& table,
             const std::map<std::string, std::string>& values) {
  // All rows get the same values, so a price that differs for one product differs for all of them,
  // which makes the expected number of changes simple to derive.
  rv::TRVProductDataGrid grid;
  for (const auto& [field, value] : values) grid.AddColumn(table, field, rv::dtFloat);
  grid.AddColumn(table, "stdLastRevised", rv::dtDateTime);
  grid.BeginUpdate();
  for (int i = 0; i < kSheetProducts; ++i) grid.AddKeyRow(Model(i), "", false);
  grid.EndUpdate();
  // Taken once, so every row of a save carries the same revision time.
  const std::string now = rv::FloatToStr(rv::Norv_NowUTC());
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (const auto& [field, value] : values) grid.SetCell(grid.IndexOfColumn(table, field), r, value);
    grid.SetCell(grid.IndexOfColumn(table, "stdLastRevised"), r, now);
  }
  if (port.SetProducts(master, grid, 0, 1) != rv::RESULT_OK) rv::bench::BenchFail("the products were not saved");
}

// Loads the whole sheet file to read its version, which SetSheet needs beside the name.
// BM_Requests calls this inside its timed loop, so the load counts in its figure.
std::int64_t SheetVersion(const std::string& folder, const std::string& name) {
  rv::TRVForm sheet;
  sheet.LoadFromFile(folder + name + ".rvx");
  return static_cast<std::int64_t>(sheet.QuoteInfo().FileVersion);
}

// A root with a master sheet, two retailer sheets whose script copies master
// fields, 10,000 products saved on each, then the master's prices changed.
struct TReportRoot {
  // Builds everything in order of need: folders, preferences, the user file and the sheets are in
  // place before the engine is installed, and the log-on comes before any save.
  TReportRoot() {
    namespace fs = std::filesystem;
    folder = rv::bench::MakeBenchFolder("rvchangereportbench") + "/";
    for (const char* sub : {"Admin", "System/Forms", "Databases/Bench.RV5"}) fs::create_directories(folder + sub);
    ::setenv("RAVLEN_REGISTRY", (folder + "registry.ini").c_str(), 1);
    if (!rv::InitRVPrefsAt({}, folder).empty()) rv::bench::BenchFail("no preferences on " + folder);
    rv::TRVUserDefList users;
    users.AddUser("ann", kPassword);
    users.SaveToFile(folder + "Admin/RVUsers.bin");
    forms = folder + "System/Forms/";
    SaveSheet(forms, "RVMaster", "Master_General", {"Price", "CasePack", "Weight"}, "");
    for (const char* sheet : kSheets)
      SaveSheet(forms, sheet, std::string("Retail_") + sheet, {"Price", "Pack", "Weight"},
                "Q.Price = M.Price * 2\nQ.Pack = M.CasePack\nQ.Weight = M.Weight\n");
    rv::InstallRVEngine();
    port.Prefs = rv::RVPrefs();
    // With the port set to not remote, requests go to the engine linked into this program, so no
    // network time enters either figure.
    port.LocalEngine = rv::LinkedEngine;
    port.SetIsRemote(false);
    port.SetUserName("ann");
    bool administrator = false;
    // The database is chosen only if the log-on succeeded, as || stops at the first failure.
    if (port.Logon(kPassword, administrator) != rv::RESULT_OK || port.ChangeDatabase("Bench") != rv::RESULT_OK)
      rv::bench::BenchFail("no session on the bench database");
    SaveAll(port, true, "Master_General", {{"Price", "10"}, {"CasePack", "4"}, {"Weight", "2.5"}});
    // These values are what the sheet scripts give for the first master save: 10 * 2 = 20, pack 4
    // and weight 2.5. The sheet is set before each save because the save itself names only the
    // table.
    for (const char* sheet : kSheets) {
      port.SetSheet(sheet, SheetVersion(forms, sheet));
      SaveAll(port, false, std::string("Retail_") + sheet, {{"Price", "20"}, {"Pack", "4"}, {"Weight", "2.5"}});
    }
    // The scripts now give 12 * 2 = 24 where the sheets hold 20, while pack and weight still
    // agree, so exactly one field per product is out of date.
    SaveAll(port, true, "Master_General", {{"Price", "12"}, {"CasePack", "4"}, {"Weight", "2.5"}});
    // The masks name master fields, not sheet fields; the price change falls under "M.Price*".
    definitions.FindOrAddGroup("Pricing").Masks = {"M.Price*"};
    definitions.FindOrAddGroup("Packaging").Masks = {"M.Case*", "M.Weight"};
  }
  std::string folder, forms;
  rv::TRVClientPort port;
  rv::TChangeReportDefinitions definitions;
};

// Built by whichever benchmark calls it first, before that benchmark's timed loop. Both use its
// one port, and BM_Requests leaves the last sheet selected on it.
TReportRoot& Root() {
  static TReportRoot* root = new TReportRoot;  // the linked engine outlives the benchmarks
  return *root;
}

void BM_ChangeReport(benchmark::State& state) {
  TReportRoot& root = Root();
  for (auto _ : state) {
    // A new reporter for each pass, so ChangeCount covers this pass alone.
    rv::TRVChangeReporter reporter(root.port, kPassword, "Bench", root.definitions, {kSheets[0], kSheets[1]},
                                   root.forms);
    std::string error;
    reporter.OnError = [&](rv::TRVChangeReporter&, const std::string& where, const std::string& message) {
      // Keeps only the latest error, which is added to the skip message to tell why changes are
      // missing.
      error = where + ": " + message;
    };
    reporter.Run();
    if (reporter.ChangeCount() != 2 * kSheetProducts) state.SkipWithError(("changes missing " + error).c_str());
  }
}

// Text that is not a number counts as 0. The column is found by name on every call, which is part
// of the plain loop's cost.
double Cell(rv::TRVDataGrid& grid, const char* field, int row) {
  return rv::StrToFloatDef(grid.GetCell(grid.IndexOfColumn("*", field), row), 0);
}

void BM_Requests(benchmark::State& state) {
  TReportRoot& root = Root();
  for (auto _ : state) {
    rv::TRVProductList masterList;
    root.port.RetrieveProductList(true, masterList);
    int changes = 0;
    for (const char* sheet : kSheets) {
      root.port.SetSheet(sheet, SheetVersion(root.forms, sheet));
      rv::TRVProductList sheetList;
      root.port.RetrieveProductList(false, sheetList);
      rv::TRVProductDataGrid master, rows;
      for (int i = 0; i < sheetList.Count(); ++i) {
        // Both grids get the sheet's products as keys, so the master request fetches just the
        // products this sheet needs.
        master.AddKeyRow(sheetList.GetItem(i)->ModelNumber, sheetList.GetItem(i)->DashCode, true);
        rows.AddKeyRow(sheetList.GetItem(i)->ModelNumber, sheetList.GetItem(i)->DashCode, true);
      }
      root.port.RetrieveMultipleProducts(true, "Master_General", master, false);
      root.port.RetrieveMultipleProducts(false, std::string("Retail_") + sheet, rows, false);
      for (int r = 0; r < rows.RowCount(); ++r) {
        // Rows are matched by model number and dash code, not by position; a product the master
        // grid lacks is passed over.
        const int m = master.FindProduct(rows.GetModelNumber(r), rows.GetDashCode(r));
        if (m < 0) continue;
        // Adds 1 for a product however many fields differ. Here 20 != 12 * 2 settles it at the
        // first test. Exact comparison of doubles works because 2.5 and the whole numbers are held
        // exactly.
        changes += Cell(rows, "Price", r) != Cell(master, "Price", m) * 2 ||
                   Cell(rows, "Pack", r) != Cell(master, "CasePack", m) ||
                   Cell(rows, "Weight", r) != Cell(master, "Weight", m);
      }
    }
    if (changes != 2 * kSheetProducts) state.SkipWithError("changes missing");
  }
}

constexpr int kLines = 2000;

// Blocks of ten lines until kLines.
std::string Script() {
  std::string source;
  // i runs from 0 to 199, giving 200 blocks. The 10 must match the number of lines added below, or
  // the script is no longer kLines long.
  for (int i = 0; i * 10 < kLines; ++i) {
    const std::string n = std::to_string(i);
    // The block number in the names makes new fields in each block, so the analysis has to track
    // names that grow with the script; M.Buyer below is the one field all blocks share.
    source += "Q.Total" + n + " = M.Price" + n + " * 2 + M.Cost" + n + "\n";
    source += "If M.Kind" + n + " = 1 Then\n";
    source += "  Q.Ship" + n + " = A.CompanyName(M.Vendor" + n + ")\n";
    source += "Else\n";
    source += "  Select Case M.Size" + n + "\n";
    source += "  Case 1\n";
    // A master field inside an address call inside Len, under a Case within an Else, makes the
    // analysis follow nested calls as well as nested statements.
    source += "    Q.Pack" + n + " = M.CasePack" + n + " + Len(A.ContactPhone(M.Buyer))\n";
    source += "  End Select\n";
    source += "End If\n";
    // An assignment from a constant, which depends on no master field.
    source += "Q.Note" + n + " = \"x\"\n";
  }
  return source;
}

// Parsed once and kept for the whole run, so parsing is in neither figure and both benchmarks
// start from the same program.
const rv::script::ast::Program& Parsed() {
  static const rv::script::ast::Program program = [] {
    std::vector<rv::script::Diagnostic> errors;
    return rv::script::ParseProgram(Script(), errors);
  }();
  return program;
}

void BM_Analyse(benchmark::State& state) {
  const auto& program = Parsed();
  for (auto _ : state) {
    // The tree is built inside the loop here as in BM_SyntaxTree, so the difference between the
    // two figures is the analysis itself.
    const auto tree = rv::script::BuildSyntaxTree(program);
    rv::TChangeReportScriptParser parser;
    parser.Analyse(*tree);
    benchmark::DoNotOptimize(parser.Count());
  }
}

void BM_SyntaxTree(benchmark::State& state) {
  const auto& program = Parsed();
  for (auto _ : state) {
    const auto tree = rv::script::BuildSyntaxTree(program);
    benchmark::DoNotOptimize(tree.get());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

// One pass per run, since a pass covers 20,000 products; the median is then taken over the
// repeated runs. The analysis pair below leaves the number of passes to the library.
BENCHMARK(BM_ChangeReport)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Requests)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_Analyse)->Apply(Setup);
BENCHMARK(BM_SyntaxTree)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "change-report-vs-requests", "BM_ChangeReport", "BM_Requests", TGoalBound::kAtMost, 3);
  // As BM_Analyse includes building the tree, a bound of 2 lets the analysis take as long as the
  // tree does: with a 5 ms tree, 10 ms in all.
  PrintTimeGoal(reporter, "change-analysis-vs-syntax-tree", "BM_Analyse", "BM_SyntaxTree", TGoalBound::kAtMost, 2);
  benchmark::Shutdown();
  return 0;
}
