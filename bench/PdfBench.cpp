// bench-deps: bench_fixtures output_pdf output_render sheets_form sheets_controls pagemodel core_data core_pictures Qt6::Gui
// The sheet PDF job against QPdfWriter: a two-page quote sheet (frames,
// labels, twenty values and a picture per page) filled for 1,000 products,
// once through the job (rendering, page-model conversion, our writer with
// the backgrounds written once and shared), once rendered the same way and
// drawn by the page model onto QPdfWriter.  Also the memory in use when
// the job's document reaches EndDoc for 100, 1,000 and 10,000 pages.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "bench/fixtures/BenchSheet.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/pictures/Pictures.h"
#include "output/pdf/RVPDFJob.h"
#include "output/render/SheetRender.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kSheetPages = rv::bench::TBenchSheet::kPages;

std::string OutputFile(const char* name) { return rv::bench::BenchOutputFile("rv_pdfbench_", name); }

// The sheet with a picture slot per page; ten thousand products, each with
// its name and a picture.
struct TBenchSheet : rv::bench::TBenchSheet {
  TBenchSheet() : rv::bench::TBenchSheet({.PictureSlot = true, .PageScript = {}}) {
    AddFieldColumns();
    Products.AddColumn("Master_General", "stdProductName", rv::dtString);
    const int pictureCol = Products.AddPictureColumn("MainPicture");
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x + y) & 255));
    const std::string jpeg = rv::EncodeJPEG(picture, 90);
    const int name = Products.IndexOfColumn("Master_General", "stdProductName");
    AddProducts(10 * kProducts, [&](int r, int i, const std::string& model) {
      Products.SetCell(name, r, "Product " + std::to_string(i));
      rv::TRVPictureInfo info;
      info.ModelNumber = model;
      Products.SetCell(pictureCol, r, rv::PackPicture(info, jpeg));
    });
  }

  // The first count products as a grid of their own.
  std::unique_ptr<rv::TRVProductDataGrid> FirstProducts(int count) {
    auto grid = std::make_unique<rv::TRVProductDataGrid>();
    grid->AssignColumns(Products);
    for (int r = 0; r < count; ++r) grid->AppendRowFrom(Products, r);
    return grid;
  }
};

TBenchSheet& Sheet() {
  static TBenchSheet sheet;
  return sheet;
}

rv::TRVProductDataGrid& Thousand() {
  static std::unique_ptr<rv::TRVProductDataGrid> grid = Sheet().FirstProducts(kProducts);
  return *grid;
}

void BM_PdfJob(benchmark::State& state) {
  TBenchSheet& sheet = Sheet();
  rv::TRVProductDataGrid& products = Thousand();
  const std::string file = OutputFile("job.pdf");
  for (auto _ : state) {
    rv::TRVPDFJob job;
    job.Execute(sheet.Form, products, file, rv::pdoPictures);
  }
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(file);
}

// The same sheet filled and rendered the same way, drawn onto QPdfWriter.
void BM_QPdfWriter(benchmark::State& state) {
  TBenchSheet& sheet = Sheet();
  rv::TRVProductDataGrid& products = Thousand();
  const std::string file = OutputFile("qt.pdf");
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(file));
    writer.setResolution(72);
    QPainter painter(&writer);
    rv::TNgGraphicsDocument pages;
    for (int r = 0; r < products.RowCount(); ++r) {
      sheet.Form.SetQuoteData(products, nullptr, nullptr, r);
      pages.Clear();
      rv::RenderSheet(sheet.Form, pages, rv::rfBackground | rv::rfSingleLine | rv::rfMultiLine | rv::rfPictures, 0, 0,
                      false);
      for (int p = 0; p < pages.PageCount(); ++p) {
        if (r + p > 0) writer.newPage();
        pages.GetPage(p).Draw(painter, nullptr, nullptr);
      }
    }
    painter.end();
  }
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(file);
}

// Allocator bytes in use when the job's document is about to end (after
// its last product), for products x 2 pages.
void BM_JobMemory(benchmark::State& state) {
  TBenchSheet& sheet = Sheet();
  const int products = static_cast<int>(state.range(0)) / kSheetPages;
  auto grid = sheet.FirstProducts(products);
  const std::string file = OutputFile("memory.pdf");
  double inUse = 0;
  for (auto _ : state) {
    rv::TRVPDFJob job;
    int done = 0;
    job.OnAfterProduct = [&](rv::TRVPDFJob&, const std::string&, const std::string&) {
      if (++done == products) inUse = static_cast<double>(mallinfo2().uordblks);
    };
    job.Execute(sheet.Form, *grid, file, rv::pdoPictures);
  }
  state.counters["heap_bytes"] = inUse;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_PdfJob)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_QPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_JobMemory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("min", rv::bench::Fastest);

int main(int argc, char** argv) {
  using namespace rv::bench;
  // QPdfWriter draws text through Qt's own fonts, which need an application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  Sheet();  // made before any timing
  TGoalReporter reporter(TGoalTime::kCpu, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "pdf-job-vs-qpdfwriter", "BM_PdfJob", "BM_QPdfWriter", TGoalBound::kAtLeast, 1.0);
  const auto heap = [&](int pages) { return reporter.Counter("BM_JobMemory/" + std::to_string(pages), "heap_bytes"); };
  if (heap(1000) > 0 && heap(10000) > 0) {
    std::printf("pdf job heap_bytes at EndDoc: 100 pages %.0f, 1000 pages %.0f, 10000 pages %.0f\n", heap(100),
                heap(1000), heap(10000));
    PrintRatioGoal("pdf-memory-10000-vs-1000", heap(10000) / heap(1000), TGoalBound::kAtMost, 3);
  }
  return 0;
}
