// bench-deps: core_data pugixml
// Importing product XML into product grids (500 rows per chunk, the
// client's default) against pugixml parsing the same bytes into its DOM in
// the same run, at three sizes to show that a chunked import stays linear;
// and every product into one grid, at two sizes, against the chunked import.
//
// The document is made by a generator below: each product about 2.5 KB
// (general information, measurements, assortment and material items,
// additional fields), so 20,000 products make a file of about 50 MB.  The
// default run uses a quarter of the sizes (1,250, 5,000 and 20,000
// products) so that it takes a few seconds; RV_BENCH_FULL=1 runs 5,000,
// 20,000 and 80,000.  The goal compares the largest file's import with
// pugixml's parse of it (20,000 products, about 60 MB, in the default run).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "bench/BenchGoals.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/xml/XmlReader.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace rv;

int Scale() {
  const char* full = std::getenv("RV_BENCH_FULL");
  return full && *full == '1' ? 1 : 4;
}

void Leaf(std::string& out, const char* name, const std::string& value) {
  out.append("<").append(name).append(">").append(value).append("</").append(name).append(">\n");
}

std::string MakeDocument(int products) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RVDatabase DBName=\"Bench\">\n";
  doc.reserve(static_cast<std::size_t>(products) * 2600 + 100);
  static const char* general[] = {"ShortDescription", "BrandName",     "Trademark01", "CareInstructions",
                                  "Color",            "Cost_FOB",      "Cost_MSR",    "PayTerms",
                                  "AgeRange",         "TargetConsumer", "Feature01",  "Feature02",
                                  "Feature03",        "Feature04",     "Packaging",   "MinimumOrder",
                                  "CountryOfOrigin",  "ShipPoint_FOB", "Size",        "ReturnPolicy",
                                  "Warranty_Description", "HazMat",    "stdNotes",    "Season",
                                  "Year",             "FeaturesDescription", "Voltage", "Wattage"};
  for (int p = 0; p < products; ++p) {
    const std::string n = std::to_string(p);
    doc += "<Product ModelNumber=\"BM-" + n + "\" DashCode=\"" + std::to_string(p % 7) + "\">\n<GeneralInfo>\n";
    Leaf(doc, "ProductName", "Bench product number " + n + " &amp; friends");
    Leaf(doc, "EAN", "40063 81333-93" + std::to_string(p % 10));
    Leaf(doc, "SingleUPC", p % 2 ? "true" : "false");
    Leaf(doc, "Gender", p % 3 ? "Unisex" : "Female");
    for (const char* g : general) Leaf(doc, g, std::string(g) + " text for product " + n);
    doc += "<Cost_Internal currency=\"USD\">12.50</Cost_Internal>\n<GlassWeight UOM=\"lb\">0.5</GlassWeight>\n";
    doc += "</GeneralInfo>\n<Measurements>\n<ItemDimensions UOM=\"in\">\n";
    Leaf(doc, "Depth", "10.5");
    Leaf(doc, "Height", "20.25");
    Leaf(doc, "Width", "4");
    doc += "</ItemDimensions>\n<ItemWeight UOM=\"lbs\">\n";
    Leaf(doc, "NetWeight", "1.2");
    Leaf(doc, "GrossWeight", "1.5");
    doc += "</ItemWeight>\n";
    Leaf(doc, "InnerQuantity", "6");
    Leaf(doc, "Pallet_Hi", "5");
    doc += "</Measurements>\n";
    for (int a = 0; a < 3; ++a) {
      doc += "<Assortment Position=\"" + std::to_string(a) + "\">\n";
      Leaf(doc, "Asst_Color", a == 0 ? "Red" : a == 1 ? "Green" : "Blue");
      Leaf(doc, "Asst_Description", "Assortment item " + std::to_string(a));
      Leaf(doc, "Asst_Quantity", "12");
      doc += "</Assortment>\n";
    }
    doc += "<Material Position=\"0\">\n";
    Leaf(doc, "Mat_Description", "Polyester fibre");
    Leaf(doc, "Mat_Percentage", "100");
    doc += "</Material>\n<AdditionalFields>\n";
    Leaf(doc, "CustomerNote", "Additional field text for the retailer, product " + n);
    Leaf(doc, "InternalCode", "IC-" + n);
    doc += "</AdditionalFields>\n</Product>\n";
  }
  return doc + "</RVDatabase>\n";
}

const std::string& Document(int products) {
  static std::map<int, std::string> docs;
  auto it = docs.find(products);
  if (it == docs.end()) it = docs.emplace(products, MakeDocument(products)).first;
  return it->second;
}

int Products(const benchmark::State& state) { return static_cast<int>(state.range(0)) / Scale(); }

void BM_Import(benchmark::State& state) {
  const std::string& doc = Document(Products(state));
  TRVXmlFeedSubList none;
  for (auto _ : state) {
    // The document is in memory before the import starts, as pugixml's is.
    state.PauseTiming();
    TMemoryStream stream(doc);
    state.ResumeTiming();
    TRVXmlFeeder feeder;
    TRVProductDataGrid grid;
    int rows = 0;
    const int n = feeder.ImportProductChunks(stream, none, none, grid, 500, {},
                                             [&](TRVProductDataGrid& chunk) { rows += chunk.RowCount(); });
    if (n != Products(state) || rows != n) state.SkipWithError("not every product was imported");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
  state.counters["products"] = Products(state);
}

// Every product into one grid, as an importer that does not save chunks
// does: the grid's key look-ups must not grow with its rows.
void BM_ImportOneGrid(benchmark::State& state) {
  const std::string& doc = Document(Products(state));
  TRVXmlFeedSubList none;
  for (auto _ : state) {
    state.PauseTiming();
    TMemoryStream stream(doc);
    state.ResumeTiming();
    TRVXmlFeeder feeder;
    auto grid = std::make_unique<TRVProductDataGrid>();
    const int n = feeder.ImportProducts(stream, none, none, *grid, 0, Products(state) + 1, {});
    if (n != Products(state) || grid->RowCount() != n) state.SkipWithError("not every product was imported");
    // Freeing the grid is not importing it.
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& doc = Document(Products(state));
  for (auto _ : state) {
    pugi::xml_document d;
    if (!d.load_buffer(doc.data(), doc.size())) state.SkipWithError("pugixml failed");
    benchmark::DoNotOptimize(d.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// The system's own reader with empty events: the floor under the import.
void BM_ReaderOnly(benchmark::State& state) {
  const std::string& doc = Document(Products(state));
  for (auto _ : state) {
    state.PauseTiming();
    TMemoryStream stream(doc);
    state.ResumeTiming();
    TNorvXMLReader reader;
    std::size_t texts = 0;
    reader.OnText = [&](TNorvXMLReader&, std::string_view t) { texts += t.size(); };
    reader.Parse(stream);
    benchmark::DoNotOptimize(texts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// Repeated and interleaved, and the goals compare medians.
void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1));
}

BENCHMARK(BM_Import)->UseRealTime()->Arg(5000)->Arg(20000)->Arg(80000)->Apply(Setup);
BENCHMARK(BM_ImportOneGrid)->UseRealTime()->Arg(8000)->Arg(80000)->Apply(Setup);
// Against the largest file: 20,000 products (about 60 MB) in the default run.
BENCHMARK(BM_ReaderOnly)->UseRealTime()->Arg(80000)->Apply(Setup);
BENCHMARK(BM_PugixmlParse)->UseRealTime()->Arg(80000)->Apply(Setup);

// The import's heap from a file stream, sampled at every product, over the
// file's size: the file is never held whole.
double ImportPeakOverFile(int products) {
  const test::TempFolder folder("rvimportbench");
  const std::string file = folder / "products.xml";
  WriteFileAtomic(file, Document(products));
  malloc_trim(0);
  const std::size_t before = mallinfo2().uordblks;
  std::size_t peak = 0;
  TRVXmlFeeder feeder;
  feeder.OnReadProgress = [&](const std::string&, std::int64_t, std::int64_t) {
    peak = std::max(peak, mallinfo2().uordblks - before);
  };
  TRVXmlFeedSubList none;
  TRVProductDataGrid grid;
  TFileStream stream(file, TFileMode::fmOpenRead);
  feeder.ImportProductChunks(stream, none, none, grid, 500, {}, [](TRVProductDataGrid&) {});
  return static_cast<double>(peak) / static_cast<double>(Document(products).size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  for (int n : {5000, 8000, 20000, 80000}) Document(n / Scale());  // made before timing starts
  // Both sides keep freed memory alike: pugixml's copy of the document and
  // its pages, the import's grids.
  KeepFreedMemory(4 * Document(80000 / Scale()).size());
  // CPU time: on a machine that others use too, it is the less disturbed measure.
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int s = Scale();
  std::printf("documents: %d, %d and %d products; the largest %.1f MB%s\n", 5000 / s, 20000 / s, 80000 / s,
              static_cast<double>(Document(80000 / s).size()) / 1e6,
              s == 1 ? "" : " (a quarter of the full sizes; RV_BENCH_FULL=1 for 5k, 20k, 80k)");
  const std::string small = "BM_Import/5000", large = "BM_Import/80000";
  PrintTimeGoal(reporter, "import-vs-pugixml", large, "BM_PugixmlParse/80000", TGoalBound::kAtMost, 3);
  PrintTimeGoal(reporter, "import-one-grid-vs-chunked", "BM_ImportOneGrid/80000", large, TGoalBound::kAtMost, 1.3);
  if (const double one = reporter.Seconds("BM_ImportOneGrid/8000"), ten = reporter.Seconds("BM_ImportOneGrid/80000");
      one > 0 && ten > 0)
    PrintGoal("import-one-grid-linear", "time per product " + std::to_string(80 / s) + "k/" + std::to_string(8 / s) +
                                            "k ratio " + Fixed((ten / 10.0) / one, 2),
              TGoalBound::kAtMost, 1.3);
  const double importTime = reporter.Seconds(large), readerTime = reporter.Seconds("BM_ReaderOnly/80000");
  if (importTime > 0 && readerTime > 0) std::printf("import over the bare reader: ratio %.2f\n", importTime / readerTime);
  if (importTime > 0 && reporter.Seconds(small) > 0)
    PrintGoal("import-linear", "time per product 80k/5k ratio " + Fixed((importTime / 16.0) / reporter.Seconds(small), 2),
              TGoalBound::kAtMost, 1.5);
  PrintRatioGoal("import-peak-vs-file", ImportPeakOverFile(80000 / s), TGoalBound::kAtMost, 0.05, 3);
  benchmark::Shutdown();
  return 0;
}
