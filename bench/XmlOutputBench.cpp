// bench-deps: bench_fixtures output_export sheets_form sheets_controls
// Two goals of the XML output, each against a plain way of doing the same
// work in the same run:
//   - an XML template over 5,000 products of a sheet with 60 fields (the
//     sheet filled from every product, one element per field), against
//     writing the same elements straight from the grid with the XML writer;
//   - loading a 50 MB CSV file into a TCSVGrid (the code lists), against
//     reading the same file with std::getline and splitting each line at
//     its commas.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "core/xml/XmlWriter.h"
#include "output/export/CSVUtils.h"
#include "output/export/FormExportSheet.h"
#include "output/export/XMLOutput.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"

namespace {

using namespace rv;

// ---- XML output -----------------------------------------------------------

constexpr int kProducts = 5000, kFields = 60, kFieldsPerPage = 20;

std::string FieldName(int f) { return "F" + std::to_string(100 + f).substr(1); }

// The folder both sides write their files into.
const std::string& OutputFolder() {
  static const std::string name = rv::bench::MakeBenchFolder("rvbenchxml") + "/";
  return name;
}

// The sheet: 60 text fields of table Products on three pages, and a
// template with one element per field inside a Product element per product.
TRVForm& Sheet() {
  static TRVForm* sheet = [] {
    auto* form = new TRVForm();
    form->QuoteInfo().MainTable = "Products";
    std::string tmpl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Products>\r\n{{START_PRODUCT}}\r\n<Product>";
    for (int f = 0; f < kFields; ++f) {
      if (f % kFieldsPerPage == 0) form->AddPage("Page " + std::to_string(f / kFieldsPerPage + 1));
      auto edit = std::make_unique<TRvcEdit>();
      edit->Name = "ed" + FieldName(f);
      edit->Left = 96;
      edit->Top = 10 + 30 * (f % kFieldsPerPage);
      edit->Width = 96;
      edit->Height = 24;
      edit->RVLink().SetDataName(FieldName(f));
      edit->RVLink().SetDataTable("Products");
      form->GetPage(form->PageCount() - 1).AddControl(std::move(edit));
      tmpl += "{{Tag(\"" + FieldName(f) + "\", \"\", Q." + FieldName(f) + ")}}";
    }
    tmpl += "</Product>\r\n{{END_PRODUCT}}\r\n</Products>\r\n";
    form->XMLScript() = tmpl;
    form->PrepareAfterLoad(false, false);
    return form;
  }();
  return *sheet;
}

TRVProductDataGrid& Products() {
  static TRVProductDataGrid* grid = [] {
    auto* g = new TRVProductDataGrid();
    for (int f = 0; f < kFields; ++f) g->AddColumn("Products", FieldName(f), dtString);
    for (int p = 0; p < kProducts; ++p) {
      std::vector<std::string> row = {"MN" + std::to_string(100000 + p), ""};
      for (int f = 0; f < kFields; ++f) row.push_back("value " + std::to_string(p) + (f % 7 == 0 ? " & more" : "-x"));
      g->AddRow(row);
    }
    return g;
  }();
  return *grid;
}

void BM_XMLTemplate(benchmark::State& state) {
  TRVProductDataGrid& grid = Products();
  TRVFormExportSheet input(Sheet());
  for (auto _ : state) {
    xmloutput::TRVXMLExporter exporter;
    exporter.Execute(input, grid, nullptr, 0, OutputFolder() + "template.xml", nullptr, {}, {});
  }
  state.counters["products/s"] = benchmark::Counter(kProducts, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DirectWriter(benchmark::State& state) {
  TRVProductDataGrid& grid = Products();
  std::vector<int> columns;
  for (int f = 0; f < kFields; ++f) columns.push_back(grid.IndexOfColumn("Products", FieldName(f)));
  for (auto _ : state) {
    TNorvXMLWriter writer(OutputFolder() + "direct.xml");
    writer.StartElement("Products");
    for (int p = 0; p < grid.RowCount(); ++p) {
      writer.StartElement("Product");
      for (int f = 0; f < kFields; ++f) writer.WriteElement(FieldName(f), grid.GetCell(columns[f], p));
      writer.EndElement();
    }
    writer.EndAllElements();
    writer.Close();
  }
  state.counters["products/s"] = benchmark::Counter(kProducts, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- CSV --------------------------------------------------------------------

constexpr std::size_t kCsvBytes = 50u << 20;

// A product list of 8 columns, a quoted field with a comma in every row.
const std::string& CsvFile() {
  static const std::string name = [] {
    const std::string file = rv::bench::MakeBenchFolder("rvbenchcsv") + "/products.csv";
    std::string text = "ModelNumber,DashCode,Description,Material,Length,Width,Height,Country\r\n";
    const char* words[] = {"steel", "kettle", "cordless", "quick", "boil", "1.7 l", "glass", "lid"};
    for (int i = 0; text.size() < kCsvBytes; ++i) {
      text += "MN" + std::to_string(100000 + i) + "," + std::to_string(i % 40) + ",\"";
      for (int w = 0; w < 6; ++w) text += std::string(words[(i * 7 + w * 3) % 8]) + (w == 2 ? ", " : " ");
      text += "\",Stainless steel," + std::to_string(10 + i % 17) + ".5," + std::to_string(8 + i % 5) + "," +
              std::to_string(20 + i % 9) + ".25,Germany\r\n";
    }
    WriteFileAtomic(file, text);
    return file;
  }();
  return name;
}

void BM_CSVGrid(benchmark::State& state) {
  for (auto _ : state) {
    TCSVGrid grid;
    grid.LoadFromFile(CsvFile());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}

void BM_PlainSplit(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(CsvFile(), std::ios::binary);
    std::string line;
    std::vector<std::string> fields;
    std::size_t count = 0;
    while (std::getline(in, line)) {
      fields.clear();
      std::size_t start = 0;
      for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.emplace_back(line, start, comma - start);
      fields.emplace_back(line, start);
      count += fields.size();
    }
    benchmark::DoNotOptimize(count);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond));
}

BENCHMARK(BM_XMLTemplate)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_DirectWriter)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_CSVGrid)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_PlainSplit)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // Made before timing starts.
  CsvFile();
  Sheet();
  Products();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "xml-output-vs-direct-writer", "BM_XMLTemplate", "BM_DirectWriter", TGoalBound::kAtLeast,
                0.2);
  PrintTimeGoal(reporter, "csv-grid-vs-plain-split", "BM_CSVGrid", "BM_PlainSplit", TGoalBound::kAtMost, 2);
  std::remove(CsvFile().c_str());
  ::rmdir(CsvFile().substr(0, CsvFile().rfind('/')).c_str());
  for (const char* name : {"template.xml", "direct.xml"}) std::remove((OutputFolder() + name).c_str());
  ::rmdir(OutputFolder().c_str());
  benchmark::Shutdown();
  return 0;
}
