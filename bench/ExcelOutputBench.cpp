// bench-deps: bench_fixtures output_excel sheets_controls platform_excel xlsxwriter
// The Excel output: 500 products through a mapping of three pages with 20
// cell commands each (60 commands), 50 products per file, against
// libxlsxwriter writing the same cells into new workbooks of the same
// shape in the same run.  Ours also copies the template's worksheets, runs
// the mapping's program for every page of every product and opens the
// template once per file.  Files go to /dev/shm when it exists.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "output/excel/ExcelExporter.h"
#include "platform/excel/Package.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/SheetEnvironment.h"

namespace {

using namespace rv;
using namespace rv::bench;

// One pass writes 500 * 3 * 20 = 30,000 cells into 500 / 50 = 10 files. kProducts must stay a
// multiple of kPerFile: the peer takes its file count from an integer division, so 510 products
// would leave it ten short.
constexpr int kProducts = 500, kPerFile = 50, kPages = 3, kCommands = 20;
// The order matters: index 1 is the field that FieldValue fills with a number and the peer writes
// as one. Several loops use a literal 5 for the length of this list, so a sixth field has to be
// added there too.
const char* const kFields[] = {"Name", "Price", "Color", "Size", "Notes"};

// The static makes the folder on the first call and gives the same path afterwards, so both
// benchmarks write where main later deletes.
std::string Folder() {
  static const std::string folder = rv::bench::MakeBenchFolder("rvxlout", rv::bench::TBenchDisk::kMemory);
  return folder;
}

// A workbook of three empty worksheets named Page1 .. Page3.
std::string Template() {
  TOoxmlPackage p;
  p.Create("bench");
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  std::string sheets, rels;
  // Each page's number ties four places together: the content type of its part, the sheet entry,
  // the relationship and the part itself. Page 2 is named Page2, points to rId2, and rId2 points
  // to worksheets/sheet2.xml; a number that differs in one of them breaks the chain.
  for (int i = 1; i <= kPages; ++i) {
    const std::string n = std::to_string(i);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sheets += "<sheet name=\"Page" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
  }
  p.Put("[Content_Types].xml", types + "</Types>");
  p.Put("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
  p.Put("xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + sheets + "</sheets></workbook>");
  p.Put("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels + "</Relationships>");
  for (int i = 1; i <= kPages; ++i)
    p.Put("xl/worksheets/sheet" + std::to_string(i) + ".xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>");
  return p.Save();
}

// Stands in for a sheet and for the host of its calculations at once. The exporter gets the
// mapping, the template and the calculation host from it. SetQuoteData moves one grid row into the
// links, from which the expressions of the cell commands can take their Q. values.
class BenchSheet : public IExcelOutputSheet, public ICalculationHost {
public:
  BenchSheet() : template_(Template()) {
    for (const char* field : kFields) {
      links_.push_back(std::make_unique<TRVLink>(nullptr));
      links_.back()->SetDataTable("Product");
      links_.back()->SetDataName(field);
      links_.back()->SetDataType(dtString);
      // The list is given a bare pointer while links_ keeps the ownership, so no link may be
      // dropped from links_ while the list is in use.
      links.AddControlLink(links_.back().get());
    }
    // Comes after the last link has been added, so that the sort and merge cover all five.
    links.SortAndMerge();
    defs.OriginalFilename = "retailer.xlsx";
    defs.MaxQuotesPerFile = kPerFile;
    for (int p = 0; p < kPages; ++p) {
      TRVXLPage& page = defs.GetPage(defs.AddPage("Page" + std::to_string(p + 1)));
      for (int i = 0; i < kCommands; ++i) {
        auto cell = std::make_unique<TRVXLCellCommand>();
        // Twenty commands fill columns A to E in rows 1 to 4. Command 7 gets 'A' + 2 = C and row 1
        // + 1 = 2, the cell C2; the peer reaches the same cell with row 1 and column 2, as
        // libxlsxwriter counts from zero.
        cell->Column = std::string(1, static_cast<char>('A' + i % 5));
        cell->Row = 1 + i / 5;
        // Odd commands read one field, even ones join the name and a field, so half of the
        // expressions need a concatenation. Command 7 is Q.Color alone, command 6 is the name, a
        // dash and Q.Price. The peer builds its values by the same rule, and both must change
        // together.
        cell->Translation = i % 2 ? "Q." + std::string(kFields[i % 5]) : "Q.Name & \" - \" & Q." + std::string(kFields[i % 5]);
        page.AddCommand(std::move(cell));
      }
    }
  }
  TRVXLDefinitions& ExcelDefinitions() override { return defs; }
  const std::string& ExcelTemplate() override { return template_; }
  std::string SheetFileName() override { return "bench.rvs"; }
  ICalculationHost& CalculationHost() override { return *this; }
  void SetQuoteData(TRVProductDataGrid& grid, int row) override {
    // Grid columns 0 and 1 hold the two values that FillGrid puts before the fields, so field f is
    // found in column 2 + f.
    for (int f = 0; f < 5; ++f) links.SetData(grid.GetCell(2 + f, row), kFields[f], 0);
  }
  TRVControlLinkList* CalcLinks() override { return &links; }
  const SheetEnvironment& CalcEnvironment() override { return env; }

  TRVXLDefinitions defs;
  TRVControlLinkList links;
  SheetEnvironment env;

private:
  std::string template_;
  std::vector<std::unique_ptr<TRVLink>> links_;
};

// Both sides take their values from here, which keeps the cell contents alike. Product 7 gives
// "7.5" for field 1 and "Color of 7" for field 2.
std::string FieldValue(int product, int field) {
  return field == 1 ? std::to_string(product) + ".5" : std::string(kFields[field]) + " of " + std::to_string(product);
}

void FillGrid(TRVProductDataGrid& grid) {
  for (const char* f : kFields) grid.AddColumn("Product", f, dtString);
  for (int p = 0; p < kProducts; ++p) {
    // The model and an empty second value come first, then the five fields in the order of
    // kFields; SetQuoteData relies on this offset of two.
    std::vector<std::string> row{"M" + std::to_string(p), ""};
    for (int f = 0; f < 5; ++f) row.push_back(FieldValue(p, f));
    grid.AddRow(row);
  }
}

void BM_ExcelOutput(benchmark::State& state) {
  // The sheet, its template, the grid and the exporter are built before the loop, so their
  // construction isn't timed.
  BenchSheet sheet;
  TRVProductDataGrid grid;
  FillGrid(grid);
  TRVExcelExporter exporter;
  exporter.SetTempFolder(Folder() + "/temp");
  for (auto _ : state) {
    if (!exporter.Execute(sheet, grid, "M0", "", 0, Folder() + "/ours.xlsx")) state.SkipWithError("the export failed");
  }
  // An item is one cell, so the rate can be compared directly with the peer's, which counts the
  // same product of constants.
  state.SetItemsProcessed(state.iterations() * kProducts * kPages * kCommands);
}

void BM_XlsxwriterOutput(benchmark::State& state) {
  for (auto _ : state) {
    for (int file = 0; file < kProducts / kPerFile; ++file) {
      lxw_workbook* wb = workbook_new((Folder() + "/theirs_" + std::to_string(file) + ".xlsx").c_str());
      // File 3 takes products 150 to 199, the same 50 per file that the mapping's limit asks of
      // the exporter.
      for (int p = file * kPerFile; p < (file + 1) * kPerFile; ++p)
        for (int page = 0; page < kPages; ++page) {
          // Sheet names must be unique within a workbook, hence the product in front of the page:
          // 50 products with three pages make 150 sheets in each file.
          lxw_worksheet* ws = workbook_add_worksheet(wb, ("M" + std::to_string(p) + "_Page" + std::to_string(page + 1)).c_str());
          for (int i = 0; i < kCommands; ++i) {
            const std::string value = i % 2 ? FieldValue(p, i % 5) : FieldValue(p, 0) + " - " + FieldValue(p, i % 5);
            // Only commands 1 and 11 pass both tests, the plain prices in B1 and B3. Commands 6
            // and 16 are also in the price column but hold joined text, which can't be stored as a
            // number.
            if (i % 5 == 1 && i % 2) worksheet_write_number(ws, i / 5, i % 5, std::stod(value), nullptr);
            else worksheet_write_string(ws, i / 5, i % 5, value.c_str(), nullptr);
          }
        }
      // libxlsxwriter assembles and compresses the file in this call and frees the workbook, so it
      // has to stay inside the timed loop, and wb must not be used after it.
      if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kProducts * kPages * kCommands);
}

// Real time includes any waiting for the files, which CPU time would leave out. One iteration is a
// full export of all products; the median is taken over repeated runs.
BENCHMARK(BM_ExcelOutput)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_XlsxwriterOutput)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // libxlsxwriter deflates at zlib's default level, which no caller can
  // change: ours saves at the same level here.
  rv::PackageDeflateLevel() = 6;
  // The export traces a line for every cell it writes: the lines would be
  // written inside the timed part, so they go nowhere.
  rv::DiscardTrace();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Done after the last benchmark, since both write here; the goal below needs only the times held
  // by the reporter.
  std::filesystem::remove_all(Folder());
  PrintTimeGoal(reporter, "excel-output-vs-libxlsxwriter", "BM_ExcelOutput", "BM_XlsxwriterOutput", TGoalBound::kAtLeast, 0.25);
  return 0;
}
