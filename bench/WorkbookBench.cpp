// bench-deps: bench_fixtures platform_excel xlsxwriter
// Filling workbooks: 100,000 cells (numbers and texts, half each) set over
// ten copies of a template sheet and saved, against libxlsxwriter writing
// the same cells into a new workbook in the same run (it can neither open a
// template nor add to one, so it only ever writes new files).  Opening
// workbooks whose sheet XML is 5, 20 and 80 MB shows that opening grows
// linearly with the size.  Files go to /dev/shm when it exists, so the
// disk does not enter the comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "platform/excel/Package.h"
#include "platform/excel/Workbook.h"

namespace {

using namespace rv;
using namespace rv::bench;

constexpr int kSheets = 10, kRows = 100, kColumns = 100;  // 100,000 cells

std::string Folder() {
  static const std::string folder = rv::bench::MakeBenchFolder("rvbench", rv::bench::TBenchDisk::kMemory);
  return folder;
}

// A package of one sheet whose sheet XML holds rows x 10 cells.
std::string TemplateWith(int rows) {
  TOoxmlPackage p;
  p.Create("bench");
  p.Put("[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
  p.Put("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
  p.Put("xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
        "name=\"Template\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  p.Put("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  for (int r = 1; r <= rows; ++r) {
    sheet += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 10; ++c)
      sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) + "\"><v>" +
               std::to_string(r * 10 + c) + ".25</v></c>";
    sheet += "</row>";
  }
  p.Put("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>");
  return p.Save();
}

std::string TextOf(int sheet, int row, int column) {
  return "Item " + std::to_string(sheet) + "-" + std::to_string(row) + "-" + std::to_string(column);
}

void BM_WorkbookFill(benchmark::State& state) {
  const std::string bytes = TemplateWith(1);
  const std::string file = Folder() + "/ours.xlsx";
  for (auto _ : state) {
    TWorkbook book;
    book.Open(bytes, "template.xlsx");
    for (int s = 1; s <= kSheets; ++s) {
      const int sheet = book.CopySheet(0, s);
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
          if (c % 2) book.SetCellNumber(sheet, r, c, r * 1000.0 + c);
          else book.SetCellText(sheet, r, c, TextOf(s, r, c));
        }
    }
    book.SaveToFile(file);
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kColumns);
}

void BM_XlsxwriterFill(benchmark::State& state) {
  const std::string file = Folder() + "/theirs.xlsx";
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(file.c_str());
    for (int s = 1; s <= kSheets; ++s) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, ("Template (" + std::to_string(s + 1) + ")").c_str());
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
          if (c % 2) worksheet_write_number(ws, r - 1, c - 1, r * 1000.0 + c, nullptr);
          else worksheet_write_string(ws, r - 1, c - 1, TextOf(s, r, c).c_str(), nullptr);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kColumns);
}

// Opening a workbook whose sheet XML is about megabytes MB; the time is
// per megabyte.
void BM_WorkbookOpen(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  // A row of ten cells takes about 300 bytes.
  const std::string bytes = TemplateWith(megabytes * 1024 * 1024 / 300);
  for (auto _ : state) {
    TWorkbook book;
    book.Open(bytes, "big.xlsx");
    benchmark::DoNotOptimize(book.Cell(0, 1, 1));
  }
  state.counters["MB"] = megabytes;
}

BENCHMARK(BM_WorkbookFill)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_XlsxwriterFill)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_WorkbookOpen)->UseRealTime()->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // libxlsxwriter deflates at zlib's default level, which no caller can
  // change: ours saves at the same level here.
  rv::PackageDeflateLevel() = 6;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  PrintTimeGoal(reporter, "workbook-fill-vs-libxlsxwriter", "BM_WorkbookFill", "BM_XlsxwriterFill", TGoalBound::kAtLeast, 0.33);
  const double five = reporter.Seconds("BM_WorkbookOpen/5") / 5, eighty = reporter.Seconds("BM_WorkbookOpen/80") / 80;
  if (five > 0 && eighty > 0) PrintRatioGoal("workbook-open-80mb-vs-5mb", eighty / five, TGoalBound::kAtMost, 1.5);
  return 0;
}
