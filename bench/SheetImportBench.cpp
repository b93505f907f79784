// bench-deps: sheets_form sheets_controls
// Products imported through a sheet of 300 fields as the engine's import
// runs them: notification and comparison off, each product filled into the
// sheet (SetQuoteData) and written back into an import grid prepared once
// (FormToProductGrid mode 0, cached columns, then mode 1 per product);
// against a cell-by-cell copy of the same rows between two data grids.
// Goals: the import within 10x of the copy at 10,000 products, and the time
// per product at 10,000 within 1.5x of that at 1,000 (no growth with size).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "core/data/ProductDataGrid.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/SheetGridRoutines.h"

namespace {

constexpr int kFields = 300;
constexpr const char* kTable = "Products";

std::string FieldName(int i) { return "Field" + std::to_string(1000 + i); }

// The sheet: kFields edits over three pages, prepared as a load prepares it.
std::unique_ptr<rv::TRVForm> MakeSheet() {
  auto sheet = std::make_unique<rv::TRVForm>();
  sheet->QuoteInfo().MainTable = kTable;
  for (int p = 0; p < 3; ++p) {
    rv::TRVPage& page = sheet->AddPage("Page " + std::to_string(p + 1));
    for (int i = p * kFields / 3; i < (p + 1) * kFields / 3; ++i) {
      auto edit = std::make_unique<rv::TRvcEdit>();
      edit->Name = "ed" + FieldName(i);
      edit->Top = 10 + (i % 100) * 20;
      edit->Width = 96;
      edit->Height = 20;
      edit->RVLink().SetDataTable(kTable);
      edit->RVLink().SetDataName(FieldName(i));
      page.AddControl(std::move(edit));
    }
  }
  sheet->PrepareAfterLoad(false, false);
  return sheet;
}

// products rows with a value in every field.
void FillProducts(rv::TRVProductDataGrid& grid, int products) {
  grid.Clear();
  for (int f = 0; f < kFields; ++f) grid.AddColumn(kTable, FieldName(f), rv::dtString);
  std::vector<int> cols;
  for (int f = 0; f < kFields; ++f) cols.push_back(grid.IndexOfColumn(kTable, FieldName(f)));
  rv::TRVGridUpdate update(grid);
  for (int p = 0; p < products; ++p) {
    const int row = grid.AddKeyRow("M-" + std::to_string(100000 + p), "A", false);
    for (int f = 0; f < kFields; ++f) grid.SetCell(cols[f], row, "value " + std::to_string(p % 97 + f));
  }
}

void Import(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  rv::TRVProductDataGrid source;
  FillProducts(source, products);
  auto sheet = MakeSheet();
  rv::TRVControlLinkList& links = sheet->GetLinks();
  links.DisableNotify();
  links.DisableCompareState();
  for (auto _ : state) {
    rv::TRVProductDataGrid target;
    rv::FormToProductGrid(target, *sheet, {.Mode = 0});
    rv::CacheLinkColumns(links, target);
    {
      rv::TRVGridUpdate update(target);
      for (int row = 0; row < products; ++row) {
        sheet->SetQuoteData(source, nullptr, nullptr, row);
        rv::FormToProductGrid(target, *sheet, {.Mode = 1, .UseCachedColumns = true});
      }
    }
    const int last = target.FindProduct(source.GetModelNumber(products - 1), "A");
    const int col = target.IndexOfColumn(kTable, FieldName(kFields - 1));
    if (target.RowCount() != products || last < 0 || col < 0 ||
        target.GetCell(col, last) != source.GetCell(source.IndexOfColumn(kTable, FieldName(kFields - 1)), products - 1))
      state.SkipWithError("the import wrote something else");
  }
  state.SetItemsProcessed(state.iterations() * products);
}

void GridCopy(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  rv::TRVProductDataGrid source;
  FillProducts(source, products);
  for (auto _ : state) {
    rv::TRVProductDataGrid target;
    std::vector<int> from, to;
    for (int c = 2; c < source.ColumnCount(); ++c) {
      const rv::TRVDataColumn& column = source.GetColumn(c);
      from.push_back(c);
      to.push_back(target.AddColumn(column.TableName(), column.FieldName(), column.DataType));
    }
    // Indexes taken once every column exists: adding one re-sorts them.
    for (std::size_t i = 0; i < to.size(); ++i)
      to[i] = target.IndexOfColumn(source.GetColumn(from[i]).TableName(), source.GetColumn(from[i]).FieldName());
    rv::TRVGridUpdate update(target);
    for (int row = 0; row < products; ++row) {
      const int r = target.AddKeyRow(source.GetModelNumber(row), source.GetDashCode(row), true);
      for (std::size_t i = 0; i < from.size(); ++i) target.SetCell(to[i], r, source.GetCell(from[i], row));
    }
    benchmark::DoNotOptimize(target.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * products);
}

// Each run is one whole import; the goals compare the medians of five.
void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1));
}

BENCHMARK(Import)->UseRealTime()->Arg(1000)->Arg(10000)->Apply(Setup);
BENCHMARK(GridCopy)->UseRealTime()->Arg(10000)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "import-sheet-vs-grid-copy", "Import/10000", "GridCopy/10000", TGoalBound::kAtMost, 10);
  const double small = reporter.Seconds("Import/1000"), large = reporter.Seconds("Import/10000");
  if (small > 0 && large > 0)
    PrintRatioGoal("import-per-product-10k-vs-1k", (large / 10000) / (small / 1000), TGoalBound::kAtMost, 1.5);
  return 0;
}
