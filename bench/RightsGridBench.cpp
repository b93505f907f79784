// bench-deps: admin_widgets core_data engine_users
// The rights page's grid for 2,000 sheets: the rows built from an entry
// and the sheet list, shown and drawn, then read back and saved by the
// save rule; against a plain QTableWidget filled with the same texts and
// "X" marks, drawn and read back, in the same run.  Goal: at most twice
// as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include "admin/admin_core/RightsGridModel.h"
#include "admin/admin_widgets/RightsGrid.h"
#include "bench/BenchQt.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "engine/users/UserDefs.h"

namespace {

// Times two widgets over one set of generated rights data and prints how their medians compare.
// Sheets() supplies the sheet list and Rights() an entry naming some of those sheets;
// BuildRightsRows joins them into the rows both benchmarks show. The grid's loop also times that
// join and the save, while the table gets rows made beforehand.
constexpr int kSheets = 2000;

const rv::TRVQuoteInfoList& Sheets() {
  // Built on the first call and never freed, so the returned reference stays valid until exit.
  static const auto* list = [] {
    auto* sheets = new rv::TRVQuoteInfoList;
    for (int i = 0; i < kSheets; ++i) {
      rv::TRVQuoteInfo info;
      info.Company = "company " + std::to_string(i % 17);
      info.Name = "Quote Sheet " + std::to_string(i);
      // Index 1000 becomes RVMaster. It is no multiple of 7, 3 or 11, so no list in Rights() names
      // a missing "Sheet1000".
      info.FileName = i == kSheets / 2 ? "RVMaster" : "Sheet" + std::to_string(i);
      sheets->AddCopy(info);
    }
    return sheets;
  }();
  return *list;
}

rv::TRVUserDatabaseRights Rights() {
  rv::TRVUserDatabaseRights rights;
  rights.DatabaseName = "Demo";
  // The steps overlap on purpose-built indexes: Sheet21 is in the view and edit lists, Sheet231 in
  // all three.
  for (int i = 0; i < kSheets; i += 7) rights.ViewList.Items.push_back("Sheet" + std::to_string(i));
  rights.EditList.Mode = 0;
  for (int i = 0; i < kSheets; i += 3) rights.EditList.Items.push_back("Sheet" + std::to_string(i));
  for (int i = 0; i < kSheets; i += 11) rights.ObsoleteSheets.push_back("Sheet" + std::to_string(i));
  return rights;
}

void BM_RightsGrid(benchmark::State& state) {
  const rv::TRVUserDatabaseRights start = Rights();
  for (auto _ : state) {
    // SaveRightsRows writes into rights, so each pass starts from a new copy.
    rv::TRVUserDatabaseRights rights = start;
    rv::TRightsGrid grid;
    grid.resize(460, 600);
    grid.SetRows(rv::BuildRightsRows(rights, Sheets()));
    benchmark::DoNotOptimize(grid.viewport()->grab());
    rv::SaveRightsRows(grid.Rows(), rights);
    benchmark::DoNotOptimize(rights.EditList.Items.size());
  }
}

void BM_PlainTable(benchmark::State& state) {
  const rv::TRVUserDatabaseRights rights = Rights();
  const std::vector<rv::TRightsRow> rows = rv::BuildRightsRows(rights, Sheets());
  for (auto _ : state) {
    QTableWidget table(static_cast<int>(rows.size()) + 1, 4);
    table.resize(460, 600);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Table row 0 gets no items, so rows[0] lands in row 1 and the read-back below must start at
      // 1 too.
      const int row = static_cast<int>(r) + 1;
      // Unmarked cells still get an item with empty text, because item() returns null for a cell
      // without one and the read-back dereferences it.
      for (int c = 0; c < 3; ++c) table.setItem(row, c, new QTableWidgetItem(rows[r].Marks[c] ? "X" : ""));
      table.setItem(row, 3, new QTableWidgetItem(QString::fromLatin1(rows[r].Text.c_str())));
    }
    benchmark::DoNotOptimize(table.viewport()->grab());
    int marked = 0;
    for (int row = 1; row < table.rowCount(); ++row) {
      for (int c = 0; c < 3; ++c) marked += !table.item(row, c)->text().isEmpty();
      benchmark::DoNotOptimize(table.item(row, 3)->text().toLatin1());
    }
    benchmark::DoNotOptimize(marked);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_RightsGrid)->Apply(Setup);
BENCHMARK(BM_PlainTable)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(argc, argv, [] {}, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "rights-grid-vs-plain-table", "BM_RightsGrid", "BM_PlainTable", TGoalBound::kAtMost, 2);
  });
}
