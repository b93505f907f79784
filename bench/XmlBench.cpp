// bench-deps: core_xml pugixml
// Reading a product-like XML document with events only and into the DOM,
// against pugixml parsing the same bytes into its own DOM in the same run,
// and writing the document back from the DOM through the XML writer.  The
// document is 20 MB, the size of a large product export.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"

namespace {

using namespace rv;

constexpr std::size_t TargetBytes = 20u << 20;

struct Product {
  std::string model, dash, description, material;
  double length, width, height, weight;
  int status;
};

const std::vector<Product>& Products() {
  static const std::vector<Product> products = [] {
    std::vector<Product> list;
    const char* words[] = {"steel", "kettle", "cordless", "M\xFCller", "caf\xE9", "1.7 l", "quick", "&", "<boil>"};
    for (int i = 0; i < 30000; ++i) {
      std::string d;
      for (int w = 0; w < 8; ++w) d += std::string(words[(i * 7 + w * 3) % 9]) + " ";
      list.push_back({"MN" + std::to_string(100000 + i), std::to_string(i % 40), d, i % 3 ? "Stainless steel" : "ABS",
                      10 + i % 17 * 0.5, 8.0 + i % 5, 20 + i % 9 * 1.25, 0.5 + i % 11 * 0.1, i % 4});
    }
    return list;
  }();
  return products;
}

// Writes the products until the document reaches about `bytes`.
std::string WriteDocument(std::size_t bytes) {
  TNorvXMLWriter w;
  w.Indent = 2;
  w.StartElementAttrs("ProductList", {XMLFormatAttribute("Database", "Main"), XMLFormatAttribute("Version", 2)});
  std::size_t written = 0;
  for (std::size_t i = 0; written < bytes; ++i) {
    const Product& p = Products()[i % Products().size()];
    w.StartElementAttrs("Product", {XMLFormatAttribute("ModelNumber", p.model), XMLFormatAttribute("DashCode", p.dash),
                                    XMLFormatAttribute("Status", p.status)});
    w.WriteElement("Description", p.description);
    w.WriteElementAttrs("Dimensions",
                        {XMLFormatAttribute("Unit", "cm"), XMLFormatAttribute("Length", p.length),
                         XMLFormatAttribute("Width", p.width), XMLFormatAttribute("Height", p.height)},
                        "");
    w.WriteElementAttrs("Weight", {XMLFormatAttribute("Unit", "kg")}, std::to_string(p.weight));
    w.WriteElement("Material", p.material);
    w.WriteElement("Remarks", "");
    w.EndElement();
    written += 330;
  }
  w.EndAllElements();
  return w.GetXMLText();
}

const std::string& Document() {
  static const std::string doc = WriteDocument(TargetBytes);
  return doc;
}

void BM_EventReader(benchmark::State& state) {
  TMemoryStream stream(Document());
  TNorvXMLReader reader;
  std::size_t tags = 0, text = 0;
  reader.OnStartTag = [&](TNorvXMLReader&, const std::string&, const std::string&, const TNorvXMLAttributeList* a,
                          bool) { tags += 1 + (a ? a->Count() : 0); };
  reader.OnText = [&](TNorvXMLReader&, std::string_view t) { text += t.size(); };
  for (auto _ : state) {
    stream.SetPosition(0);
    reader.Parse(stream);
  }
  benchmark::DoNotOptimize(tags + text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}

void BM_DomReader(benchmark::State& state) {
  TMemoryStream stream(Document());
  TNorvXMLReader reader;
  reader.BuildDom = true;
  for (auto _ : state) {
    stream.SetPosition(0);
    reader.Parse(stream);
    benchmark::DoNotOptimize(reader.Dom().ChildCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}

void BM_PugixmlParse(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_parse_result ok = doc.load_buffer(Document().data(), Document().size());
    if (!ok) state.SkipWithError(ok.description());
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}

// The size of the document the writer makes.
std::size_t g_writtenBytes = 0;

// Writing the document back: the DOM read once, then written through the
// writer (WriteTo) into the UTF-8 document text each time.
void BM_Writer(benchmark::State& state) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseString(Document());
  const TNorvXMLNode& root = *reader.Dom().DocumentElement();
  std::size_t size = 0;
  for (auto _ : state) {
    TNorvXMLWriter writer;
    writer.Indent = 2;
    root.WriteTo(writer);
    std::string doc = writer.GetXMLText();
    size = doc.size();
    benchmark::DoNotOptimize(doc.data());
  }
  g_writtenBytes = size;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Each benchmark runs five times, interleaved with the others, and the
// goals compare medians.
void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_EventReader)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_DomReader)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_PugixmlParse)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_Writer)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // pugixml, whose buffer copy and pages otherwise come fresh from the
  // system on each parse, runs about four times slower without it: its
  // speed is the reference of the goals.
  KeepFreedMemory(4 * Document().size());  // made before timing starts
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double mb = static_cast<double>(Document().size()) / 1e6;
  std::printf("document: %.1f MB of product XML\n", mb);
  // Ratios are pugixml's time over ours for the same bytes.
  PrintTimeGoal(reporter, "event-reader-vs-pugixml", "BM_EventReader", "BM_PugixmlParse", TGoalBound::kAtLeast, 0.5, 3);
  PrintTimeGoal(reporter, "dom-reader-vs-pugixml", "BM_DomReader", "BM_PugixmlParse", TGoalBound::kAtLeast, 0.33, 3);
  // The written document is a little smaller than the read one (the DOM
  // leaves out empty tags without attributes): its own size counts.
  if (const double seconds = reporter.Seconds("BM_Writer"); seconds > 0)
    PrintGoal("writer-speed", Fixed(static_cast<double>(g_writtenBytes) / seconds / 1e6, 0) + " MB/s",
              TGoalBound::kAtLeast, 200);
  benchmark::Shutdown();
  return 0;
}
