// bench-deps: output_pdf pagemodel core_pictures Qt6::Gui
// The PDF writer against QPdfWriter: a two-page quote sheet (frames, texts,
// a picture per page) for many products, once through the page-model
// conversion and our writer (backgrounds written once and shared), once
// drawn by the page model onto QPdfWriter.  Also the memory in use when the
// writer ends a document of 100, 1,000 and 10,000 pages.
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
#include <vector>

#include "bench/BenchGoals.h"
#include "core/pictures/Pictures.h"
#include "output/pagemodel/NgBitmap.h"
#include "output/pagemodel/NgGraphicsDocument.h"
#include "output/pagemodel/NgShape.h"
#include "output/pagemodel/NgText.h"
#include "output/pdf/PdfClasses.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kSheetPages = 2;
// Products whose pages are made (and kept in memory); the others repeat them.
constexpr int kDistinct = 50;

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("rv_pdfbench_") + std::to_string(::getpid()) + name))
      .string();
}

void AddText(rv::TNgGraphicsList& layer, const std::string& caption, double left, double top, double size = 10) {
  auto text = std::make_unique<rv::TNgText>();
  text->Left = left, text->Top = top, text->Right = left + 3, text->Bottom = top + 0.3;
  text->Font.Size = size;
  text->SetCaption(caption);
  layer.Add(std::move(text));
}

// The sheet's background: a frame, a title, rules and field labels.
std::unique_ptr<rv::TNgGraphicsPage> Background(int sheetPage) {
  auto page = std::make_unique<rv::TNgGraphicsPage>();
  auto& layer = page->GetLayer(page->AddLayer("Background"));
  layer.Add(std::make_unique<rv::TNgBox>(0.5, 0.5, 8, 10.5));
  AddText(layer, "Retailer quote sheet, page " + std::to_string(sheetPage + 1), 0.75, 0.75, 16);
  for (int row = 0; row < 20; ++row) {
    layer.Add(std::make_unique<rv::TNgSingleLine>(0.75, 1.5 + row * 0.4, 7.75, 1.5 + row * 0.4));
    AddText(layer, "Field label " + std::to_string(row + 1), 0.8, 1.55 + row * 0.4);
  }
  return page;
}

// One product's data on a sheet page: twenty values and its picture.
std::unique_ptr<rv::TNgGraphicsPage> DataPage(int product, const std::string& jpeg) {
  auto page = std::make_unique<rv::TNgGraphicsPage>();
  auto& layer = page->GetLayer(page->AddLayer("Data"));
  for (int row = 0; row < 20; ++row)
    AddText(layer, "RVD-" + std::to_string(100 + product) + " value " + std::to_string(row * 37 + product), 3.5,
            1.55 + row * 0.4);
  auto bitmap = std::make_unique<rv::TNgBitmap>();
  bitmap->Picture.LoadFromBytes(jpeg);
  bitmap->Left = 6, bitmap->Top = 0.75, bitmap->Right = 7.5, bitmap->Bottom = 1.875;
  layer.Add(std::move(bitmap));
  return page;
}

struct TSheet {
  std::vector<std::unique_ptr<rv::TNgGraphicsPage>> Backgrounds;
  std::vector<std::unique_ptr<rv::TNgGraphicsPage>> Data;  // kDistinct x kSheetPages

  rv::TNgGraphicsPage& DataOf(int product, int sheetPage) const {
    return *Data[static_cast<std::size_t>((product % kDistinct) * kSheetPages + sheetPage)];
  }
};

const TSheet& Sheet() {
  static const TSheet sheet = [] {
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x + y) & 255));
    const std::string jpeg = rv::EncodeJPEG(picture, 90);
    TSheet s;
    for (int p = 0; p < kSheetPages; ++p) s.Backgrounds.push_back(Background(p));
    for (int i = 0; i < kDistinct; ++i)
      for (int p = 0; p < kSheetPages; ++p) s.Data.push_back(DataPage(i, jpeg));
    return s;
  }();
  return sheet;
}

// Writes products x sheet pages through the writer; calls beforeEnd just
// before EndDoc.
template <typename BeforeEnd>
void WriteOurs(const std::string& file, int products, const TSheet& sheet, BeforeEnd beforeEnd) {
  rv::TPDFDocument doc;
  doc.BeginDoc(file);
  for (const auto& background : sheet.Backgrounds) doc.AddGraphicsPage(-1, *background, 8.5, 11, "", true);
  for (int i = 0; i < products; ++i)
    for (int p = 0; p < kSheetPages; ++p) {
      const int index = doc.AddPage();
      doc.AddStoredContents(index, p);
      doc.AddGraphicsPage(index, sheet.DataOf(i, p), 8.5, 11, p == 0 ? "RVD-" + std::to_string(100 + i) : "", false);
    }
  beforeEnd();
  doc.EndDoc();
}

void BM_OurWriter(benchmark::State& state) {
  const TSheet& sheet = Sheet();
  const std::string file = OutputFile("ours.pdf");
  for (auto _ : state) WriteOurs(file, kProducts, sheet, [] {});
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(file);
}

void BM_QPdfWriter(benchmark::State& state) {
  const TSheet& sheet = Sheet();
  const std::string file = OutputFile("qt.pdf");
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(file));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < kProducts; ++i)
      for (int p = 0; p < kSheetPages; ++p) {
        if (i + p > 0) writer.newPage();
        sheet.Backgrounds[static_cast<std::size_t>(p)]->Draw(painter, nullptr, nullptr);
        sheet.DataOf(i, p).Draw(painter, nullptr, nullptr);
      }
    painter.end();
  }
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(file);
}

// Allocator bytes in use when EndDoc is reached (the whole process: the
// sheet, its pictures and the writer), and the writer's own share of them
// (what it holds beyond what was in use before BeginDoc).
void BM_WriterMemory(benchmark::State& state) {
  const TSheet& sheet = Sheet();
  const std::string file = OutputFile("memory.pdf");
  const int products = static_cast<int>(state.range(0)) / kSheetPages;
  double inUse = 0, writer = 0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    WriteOurs(file, products, sheet, [&] {
      const auto now = mallinfo2().uordblks;
      inUse = static_cast<double>(now);
      writer = static_cast<double>(now - before);
    });
  }
  state.counters["heap_bytes"] = inUse;
  state.counters["writer_bytes"] = writer;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_OurWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_QPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_WriterMemory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("min", rv::bench::Fastest);

int main(int argc, char** argv) {
  using namespace rv::bench;
  // QPdfWriter draws text through Qt's own fonts, which need an application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  TGoalReporter reporter(TGoalTime::kCpu, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "pdf-writer-vs-qpdfwriter", "BM_OurWriter", "BM_QPdfWriter", TGoalBound::kAtLeast, 1.0);
  const auto counter = [&](int pages, const char* name) {
    return reporter.Counter("BM_WriterMemory/" + std::to_string(pages), name);
  };
  if (counter(1000, "heap_bytes") > 0 && counter(10000, "heap_bytes") > 0) {
    for (const char* name : {"heap_bytes", "writer_bytes"})
      std::printf("pdf %s at EndDoc: 100 pages %.0f, 1000 pages %.0f, 10000 pages %.0f\n", name, counter(100, name),
                  counter(1000, name), counter(10000, name));
    PrintRatioGoal("pdf-memory-10000-vs-1000", counter(10000, "heap_bytes") / counter(1000, "heap_bytes"),
                   TGoalBound::kAtMost, 3);
  }
  return 0;
}
