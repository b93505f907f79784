// bench-deps: output_reports output_pdf output_print Qt6::Gui
// Report output.  A 20,000-row, 8-column report written as PDF, against the
// same cell texts written as bare text lines through the same PDF writer;
// and the preview's two passes over 5,000 rows on the 600-dpi virtual
// device, against measuring the same cells once with QTextDocument.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "output/pdf/PdfClasses.h"
#include "output/pdf/PdfStrings.h"
#include "output/print/PrintDevice.h"
#include "output/print/PrintPreview.h"
#include "output/reports/RVBasicReports.h"
#include "platform/text/CodePage.h"

namespace {

constexpr int kPdfRows = 20000;
constexpr int kPreviewRows = 5000;
constexpr int kColumns = 8;
// 20,000 rows at 45 a page make 445 pages, the last with 20 rows.
constexpr int kRowsPerPage = 45;

// The text depends on row and column alone, so both sides of a comparison see the same cells. Row
// 123 gives "RVD-100123", "Product 123 in blue", "26.35" (123 % 97, then 123 % 10 and a 5),
// "Carton of 4" and, in column 5, "Value 615".
std::string Cell(int row, int column) {
  switch (column) {
    case 0: return "RVD-" + std::to_string(100000 + row);
    case 1: return "Product " + std::to_string(row) + " in blue";
    case 2: return std::to_string(row % 97) + "." + std::to_string(row % 10) + "5";
    case 3: return "Carton of " + std::to_string(1 + row % 24);
    default: return "Value " + std::to_string(row * column % 1000);
  }
}

void FillReport(rv::TRVReport& report, int rows) {
  report.Title = "Bench";
  for (int c = 0; c < kColumns; ++c)
    report.AddColumn("Column " + std::to_string(c), 0.9, c == 2 ? rv::taRightJustify : rv::taLeftJustify, "");
  // SetDataByIndex is given a column but no row, so AddRow must come before the cells of each row.
  for (int r = 0; r < rows; ++r) {
    report.AddRow();
    for (int c = 0; c < kColumns; ++c) report.SetDataByIndex(c, Cell(r, c));
  }
}

rv::TRVReport& PdfReport() {
  static rv::TRVReport report;
  // The comma expression fills the report while the static is initialised, hence once, however
  // often the function is called. It must stand after the report it fills.
  static const bool filled = (FillReport(report, kPdfRows), true);
  (void)filled;
  return report;
}

// Kept apart from the PDF report, as it has fewer rows and the preview benchmark sets an output
// device on it.
rv::TRVReport& PreviewReport() {
  static rv::TRVReport report;
  static const bool filled = (FillReport(report, kPreviewRows), true);
  (void)filled;
  return report;
}

void BM_ReportPdf(benchmark::State& state) {
  rv::TRVReport& report = PdfReport();
  for (auto _ : state) {
    rv::TPDFDocument doc;
    // A new document for each iteration, so that no pages pile up from one to the next. The size
    // is read after EndDoc, when the document is complete.
    doc.BeginDoc("");
    report.ExportToPDF(&doc, "", "RVD-1", "", false);
    doc.EndDoc();
    benchmark::DoNotOptimize(doc.MemoryBytes().size());
  }
}

// The same texts, one text object per cell, pages of the same row count.
void BM_PlainLines(benchmark::State& state) {
  rv::TRVReport& report = PdfReport();
  for (auto _ : state) {
    rv::TPDFDocument doc;
    doc.BeginDoc("");
    rv::TPDFContentsStream stream;
    rv::TPDFPage* page = nullptr;
    // Called before each new page and once after the last row. On the first call there is no page
    // yet, so nothing is written and the stream just starts empty.
    auto flush = [&] {
      if (page) page->Contents.push_back(doc.WriteContentsStream(stream));
      stream = rv::TPDFContentsStream();
    };
    for (int r = 0; r < report.RowCount(); ++r) {
      if (r % kRowsPerPage == 0) {
        flush();
        page = &doc.NewPage();
        // The font is set again on each page because a PDF page starts with a fresh graphics
        // state.
        stream.Lines.push_back("/F0 10 Tf");
      }
      // PDF counts y upwards from the bottom, so rows go down by subtraction: row 0 is at 700, row
      // 44 at 84, and row 45 is at 700 again on the next page.
      const int y = 700 - (r % kRowsPerPage) * 14;
      for (int c = 0; c < kColumns; ++c) {
        stream.Lines.push_back("BT");
        // Tm sets an absolute position, so no cell depends on the one before. Column 0 is at x 36
        // and column 7 at 491.
        stream.Lines.push_back("1 0 0 1 " + std::to_string(36 + c * 65) + " " + std::to_string(y) + " Tm");
        stream.Lines.push_back(rv::PDFString(report.CellText(r, c)) + " Tj");
        stream.Lines.push_back("ET");
      }
    }
    // Writes out the last page, which no following page start would flush.
    flush();
    doc.EndDoc();
    benchmark::DoNotOptimize(doc.MemoryBytes().size());
  }
}

void BM_PreviewTwoPasses(benchmark::State& state) {
  rv::TRVReport& report = PreviewReport();
  rv::TVirtualPrintDevice device;
  // The report is shared between runs while each run makes its own device, so the device is set
  // before any preview.
  report.OutputDevice = &device;
  for (auto _ : state) report.Preview();
  state.counters["pages"] = report.PageCount;
}

// Each cell measured once in its column's width with the body font, as a
// document of the same mark-up engine on a page of the same resolution.
void BM_MeasureOnce(benchmark::State& state) {
  rv::TRVReport& report = PreviewReport();
  QImage page(100, 100, QImage::Format_RGB32);
  // 23622 dots per metre are 600 dpi (23622 x 0.0254 = 599.999).
  page.setDotsPerMeterX(23622);
  page.setDotsPerMeterY(23622);
  QFont font("Arial");
  // 83 pixels at 600 dpi are about 10 points.
  font.setPixelSize(83);
  // 0.9 is the column width given in FillReport: 540 pixels at 600 dpi, less 24, leaves 516.
  const int width = static_cast<int>(600 * 0.9) - 24;
  for (auto _ : state) {
    double total = 0;
    for (int r = 0; r < report.RowCount(); ++r)
      for (int c = 0; c < kColumns; ++c) {
        QTextDocument doc;
        // Set before the text goes in, so that the layout uses the page's resolution and not the
        // screen's.
        doc.documentLayout()->setPaintDevice(&page);
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font);
        doc.setTextWidth(width);
        // fromStdString expects UTF-8, so the cell's Windows-1252 text is converted first.
        doc.setHtml(QString::fromStdString(rv::Win1252ToUtf8(report.CellText(r, c))));
        // Asking for the size makes the document lay itself out, which is the work being timed.
        total += doc.size().height();
      }
    benchmark::DoNotOptimize(total);
  }
}

}  // namespace

BENCHMARK(BM_ReportPdf)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1)); });
BENCHMARK(BM_PlainLines)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1)); });
BENCHMARK(BM_PreviewTwoPasses)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1)); });
BENCHMARK(BM_MeasureOnce)->UseRealTime()->Apply([](auto* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1)); });

int main(int argc, char** argv) {
  using namespace rv::bench;
  // Qt picks its platform plugin when the application object is constructed, so this has to come
  // first. With it no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  // Both reports are filled here so that the first benchmark to use one isn't charged for it.
  PdfReport();
  PreviewReport();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "report-pdf-vs-plain-lines", "BM_ReportPdf", "BM_PlainLines", TGoalBound::kAtMost, 3.0);
  PrintTimeGoal(reporter, "report-preview-vs-measure", "BM_PreviewTwoPasses", "BM_MeasureOnce", TGoalBound::kAtMost,
                2.5);
  return 0;
}
