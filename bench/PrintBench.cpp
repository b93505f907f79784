// bench-deps: bench_fixtures output_print output_render sheets_form sheets_controls pagemodel core_data Qt6::Gui
// The print job against QPdfWriter: a two-page quote sheet (a frame, a
// title, twenty rules, labels and values per page, a page script) printed
// for 500 products one to a sheet through the PDF print device, against
// the same pages, rendered beforehand, drawn with the same fit straight
// onto QPdfWriter.  The job also fills, renders, fits, runs the page
// scripts and records its pages before writing them.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchSheet.h"
#include "core/data/ProductDataGrid.h"
#include "output/print/RVPrint.h"
#include "output/render/SheetRender.h"
#include "platform/win/TraceSink.h"

namespace {

constexpr int kProducts = 500;
constexpr int kSheetPages = rv::bench::TBenchSheet::kPages;
constexpr int kDpi = 300;

std::string OutputFile(const char* name) { return rv::bench::BenchOutputFile("rv_printbench_", name); }

// The sheet with a page script; its products.
struct TBenchSheet : rv::bench::TBenchSheet {
  TBenchSheet() : rv::bench::TBenchSheet({.PictureSlot = false, .PageScript = "Row = Row + 1"}) {
    AddFieldColumns();
    AddProducts(kProducts);
  }
};

TBenchSheet& Sheet() {
  static TBenchSheet sheet;
  return sheet;
}

rv::TPageSetup Setup() {
  rv::TPageSetup setup;
  setup.DpiX = setup.DpiY = kDpi;
  return setup;
}

// Every product's pages rendered once, for the direct drawing.
std::vector<std::unique_ptr<rv::TNgGraphicsDocument>>& RenderedPages() {
  static std::vector<std::unique_ptr<rv::TNgGraphicsDocument>> docs = [] {
    std::vector<std::unique_ptr<rv::TNgGraphicsDocument>> out;
    TBenchSheet& sheet = Sheet();
    for (int r = 0; r < sheet.Products.RowCount(); ++r) {
      sheet.Form.SetQuoteData(sheet.Products, nullptr, nullptr, r);
      auto doc = std::make_unique<rv::TNgGraphicsDocument>();
      rv::RenderSheet(sheet.Form, *doc, rv::rfBackground | rv::rfSingleLine | rv::rfMultiLine, 0, 0, false);
      out.push_back(std::move(doc));
    }
    return out;
  }();
  return docs;
}

void BM_PrintJob(benchmark::State& state) {
  TBenchSheet& sheet = Sheet();
  rv::TPdfPrintDevice device(OutputFile("job.pdf"), Setup());
  for (auto _ : state) {
    rv::TRVPrintJob job(rv::StoredFormatSettings(), &device);
    job.PrintProducts(sheet.Form, sheet.Products, nullptr, 0, "", "");
  }
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(device.FileName());
}

void BM_DirectDrawing(benchmark::State& state) {
  auto& docs = RenderedPages();
  rv::TVirtualPrintDevice metrics(Setup());
  rv::TRVPrintJobInfo fit;
  fit.FitPageToMetrics(rv::GetPrinterMetrics(metrics), {8.5, 11});
  rv::TNgTransform transform;
  transform.ScaleX = transform.ScaleY = fit.Scale;
  transform.TranslateX = fit.OffsetX;
  transform.TranslateY = fit.OffsetY;
  const std::string file = OutputFile("direct.pdf");
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(file));
    writer.setResolution(kDpi);
    writer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    QPainter painter(&writer);
    bool first = true;
    for (const auto& doc : docs)
      for (int p = 0; p < doc->PageCount(); ++p) {
        if (!first) writer.newPage();
        first = false;
        doc->GetPage(p).Draw(painter, &transform, nullptr);
      }
    painter.end();
  }
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_PrintJob)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_DirectDrawing)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);

int main(int argc, char** argv) {
  using namespace rv::bench;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  // The job's draw trace is wanted in a debugging session, not here.
  rv::TTraceCapture quiet([](std::string_view) {});
  Sheet();
  RenderedPages();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "print-job-vs-direct-drawing", "BM_PrintJob", "BM_DirectDrawing", TGoalBound::kAtMost, 2.0);
  return 0;
}
