// bench-deps: bench_fixtures output_excel xlsxwriter
// A report of 50,000 rows x 10 columns (numbers and texts) written to a
// workbook file of its own, against libxlsxwriter writing the same cells
// into sheets of the same split in the same run.
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "output/excel/ReportWorkbook.h"
#include "platform/excel/Package.h"

namespace {

using namespace rv;
using namespace rv::bench;

// 50,000 rows at 20,001 a sheet give three sheets, with 20,001, 20,001 and 9,998 rows.
constexpr int kRows = 50000, kColumns = 10, kRowsPerSheet = 20001;

// The folder is made on the first call and its path kept, so both benchmarks write to the same
// place and main removes that same folder at the end.
std::string Folder() {
  static const std::string folder = rv::bench::MakeBenchFolder("rvbench", rv::bench::TBenchDisk::kMemory);
  return folder;
}

// Odd columns hold numbers, even ones texts.
std::string CellText(int row, int column) {
  // For row 7, column 3 gives "73" and column 4 gives "Item 7-4".
  return column % 2 ? std::to_string(row * 10 + column) : "Item " + std::to_string(row) + "-" + std::to_string(column);
}

struct TBenchReport {
  TRVReport report;
  TBenchReport() {
    report.Title = "Bench";
    for (int c = 1; c <= kColumns; ++c) report.AddColumn("Column " + std::to_string(c), 1, taLeftJustify, "");
    // The rows are created up front and filled directly. Columns count from 1, so the text for
    // column 1 lands at index 0 of its row.
    report.Rows.resize(kRows);
    for (int r = 0; r < kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) report.Rows[static_cast<std::size_t>(r)].push_back(CellText(r, c));
  }
};

TBenchReport& Report() {
  static TBenchReport report;
  return report;
}

void BM_ReportWorkbook(benchmark::State& state) {
  // The first call builds all 500,000 cell texts. It stands ahead of the timed loop, so that work
  // isn't measured.
  TBenchReport& r = Report();
  const std::string file = Folder() + "/ours.xlsx";
  for (auto _ : state) ExportReportToXLS(r.report, file, "", false);
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_XlsxwriterReport(benchmark::State& state) {
  const std::string file = Folder() + "/theirs.xlsx";
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = nullptr;
    int sheetRow = 0;
    for (int r = 0; r < kRows; ++r) {
      // True for r = 0 as well, so ws is set before any cell is written. Rows 20001 and 40002
      // start the second and third sheets.
      if (r % kRowsPerSheet == 0) {
        ws = workbook_add_worksheet(wb, ("Bench" + std::to_string(r / kRowsPerSheet)).c_str());
        for (int c = 1; c <= kColumns; ++c)
          worksheet_write_string(ws, 1, static_cast<lxw_col_t>(c - 1), ("Column " + std::to_string(c)).c_str(), nullptr);
        // libxlsxwriter counts rows from 0: row 0 stays empty, row 1 has the headings and the data
        // starts at row 2 of each sheet.
        sheetRow = 2;
      }
      for (int c = 1; c <= kColumns; ++c) {
        const std::string text = CellText(r, c);
        // Odd columns are turned back from text into a double, so that they are stored as number
        // cells and not as strings.
        if (c % 2) worksheet_write_number(ws, static_cast<lxw_row_t>(sheetRow), static_cast<lxw_col_t>(c - 1), std::atof(text.c_str()), nullptr);
        else worksheet_write_string(ws, static_cast<lxw_row_t>(sheetRow), static_cast<lxw_col_t>(c - 1), text.c_str(), nullptr);
      }
      ++sheetRow;
    }
    // Closing assembles and saves the file and frees the workbook, so it belongs inside the timed
    // loop. A failure marks the benchmark as failed.
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// Real time includes waiting for the file to be written, which CPU time would miss.
BENCHMARK(BM_ReportWorkbook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_XlsxwriterReport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // libxlsxwriter deflates at zlib's default level, which no caller can
  // change: ours saves at the same level here.
  rv::PackageDeflateLevel() = 6;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The workbooks can go before the goal is printed, because the comparison needs just the times
  // held by the reporter.
  std::filesystem::remove_all(Folder());
  PrintTimeGoal(reporter, "report-workbook-vs-libxlsxwriter", "BM_ReportWorkbook", "BM_XlsxwriterReport",
                TGoalBound::kAtLeast, 0.5);
  return 0;
}
