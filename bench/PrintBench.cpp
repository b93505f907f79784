// bench-deps: output_print output_render sheets_form sheets_controls pagemodel core_data Qt6::Gui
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
#include "core/data/ProductDataGrid.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/print/RVPrint.h"
#include "output/render/SheetRender.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"

namespace {

constexpr int kProducts = 500;
constexpr int kSheetPages = 2;
constexpr int kValuesPerPage = 20;
constexpr int kDpi = 300;

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("rv_printbench_") + std::to_string(::getpid()) + name))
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
      page.OnBeforeDataPrintScript = "Row = Row + 1";
      for (int row = 0; row < kValuesPerPage; ++row) {
        layer.Add(std::make_unique<rv::TNgSingleLine>(0.75, 1.5 + row * 0.4, 7.75, 1.5 + row * 0.4));
        AddLabel(layer, "Field label " + std::to_string(row + 1), 0.8, 1.55 + row * 0.4);
        auto edit = std::make_unique<rv::TRvcEdit>();
        edit->Left = 336, edit->Top = 149 + row * 38, edit->Width = 240, edit->Height = 24;
        edit->RVLink().SetDataName(FieldName(p, row));
        page.AddControl(std::move(edit));
      }
    }
    Form.PrepareAfterLoad(true, false);
    for (int p = 0; p < kSheetPages; ++p)
      for (int row = 0; row < kValuesPerPage; ++row)
        Products.AddColumn("Master_General", FieldName(p, row), rv::dtString);
    Products.BeginUpdate();
    for (int i = 0; i < kProducts; ++i) {
      const std::string model = "RVD-" + std::to_string(100000 + i);
      const int r = Products.AddKeyRow(model, "", false);
      for (int p = 0; p < kSheetPages; ++p)
        for (int row = 0; row < kValuesPerPage; ++row)
          Products.SetCell(Products.IndexOfColumn("Master_General", FieldName(p, row)), r,
                           model + " value " + std::to_string(row * 37 + i));
    }
    Products.EndUpdate();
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

BENCHMARK(BM_PrintJob)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_DirectDrawing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", rv::bench::Fastest);

int main(int argc, char** argv) {
  using namespace rv::bench;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  // The job's draw trace is wanted in a debugging session, not here.
  rv::TTraceCapture quiet([](std::string_view) {});
  Sheet();
  RenderedPages();
  TGoalReporter reporter(TGoalTime::kCpu, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "print-job-vs-direct-drawing", "BM_PrintJob", "BM_DirectDrawing", TGoalBound::kAtMost, 2.0);
  return 0;
}
