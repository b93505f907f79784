// bench-deps: output_pdf output_render sheets_form sheets_controls pagemodel core_data core_pictures Qt6::Gui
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
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/pdf/RVPDFJob.h"
#include "output/render/SheetRender.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVPictureHolder.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kSheetPages = 2;
constexpr int kValuesPerPage = 20;

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("rv_pdfbench_") + std::to_string(::getpid()) + name))
      .string();
}

void AddLabel(rv::TNgGraphicsList& layer, const std::string& caption, double left, double top, double size = 10) {
  auto text = std::make_unique<rv::TNgText>();
  text->Left = left, text->Top = top, text->Right = left + 3, text->Bottom = top + 0.3;
  text->Font.Size = size;
  text->SetCaption(caption);
  layer.Add(std::move(text));
}

std::string FieldName(int page, int row) { return "Field" + std::to_string(page) + "_" + std::to_string(row); }

// The sheet: per page a frame, a title, twenty rules and labels with an
// edit beside each, and a picture slot.
struct TBenchSheet {
  rv::TRVForm Form;
  rv::TRVProductDataGrid Products;

  TBenchSheet() {
    rv::RegisterSheetControlClasses();
    Form.QuoteInfo().MainTable = "Master_General";
    for (int p = 0; p < kSheetPages; ++p) {
      rv::TNgGraphicsPage& g = Form.QuoteGraphics().GetPage(Form.QuoteGraphics().AddPage());
      auto& layer = g.GetLayer(g.AddLayer("Background"));
      layer.Add(std::make_unique<rv::TNgBox>(0.5, 0.5, 8, 10.5));
      AddLabel(layer, "Retailer quote sheet, page " + std::to_string(p + 1), 0.75, 0.75, 16);
      rv::TRVPage& page = Form.AddPage("Page " + std::to_string(p + 1), &g);
      for (int row = 0; row < kValuesPerPage; ++row) {
        layer.Add(std::make_unique<rv::TNgSingleLine>(0.75, 1.5 + row * 0.4, 7.75, 1.5 + row * 0.4));
        AddLabel(layer, "Field label " + std::to_string(row + 1), 0.8, 1.55 + row * 0.4);
        auto edit = std::make_unique<rv::TRvcEdit>();
        edit->Left = 336, edit->Top = 149 + row * 38, edit->Width = 240, edit->Height = 24;
        edit->RVLink().SetDataName(FieldName(p, row));
        page.AddControl(std::move(edit));
      }
      auto slot = std::make_unique<rv::TrvcPicture>();
      slot->Left = 576, slot->Top = 72, slot->Width = 144, slot->Height = 108;
      slot->RVLink().SetDataName("MainPicture");
      slot->RVLink().SetDataTable("Picture");
      page.AddControl(std::move(slot));
    }
    Form.PrepareAfterLoad(true, false);
    for (int p = 0; p < kSheetPages; ++p)
      for (int row = 0; row < kValuesPerPage; ++row) Products.AddColumn("Master_General", FieldName(p, row), rv::dtString);
    Products.AddColumn("Master_General", "stdProductName", rv::dtString);
    const int pictureCol = Products.AddPictureColumn("MainPicture");
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x + y) & 255));
    const std::string jpeg = rv::EncodeJPEG(picture, 90);
    Products.BeginUpdate();
    for (int i = 0; i < 10 * kProducts; ++i) {
      const std::string model = "RVD-" + std::to_string(100000 + i);
      const int r = Products.AddKeyRow(model, "", false);
      for (int p = 0; p < kSheetPages; ++p)
        for (int row = 0; row < kValuesPerPage; ++row)
          Products.SetCell(Products.IndexOfColumn("Master_General", FieldName(p, row)), r,
                           model + " value " + std::to_string(row * 37 + i));
      Products.SetCell(Products.IndexOfColumn("Master_General", "stdProductName"), r, "Product " + std::to_string(i));
      rv::TRVPictureInfo info;
      info.ModelNumber = model;
      Products.SetCell(pictureCol, r, rv::PackPicture(info, jpeg));
    }
    Products.EndUpdate();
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
