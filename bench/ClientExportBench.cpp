// bench-deps: bench_fixtures client_core output_demo output_pdf sheets_form core_data platform_text Qt6::Gui
// Exporting 100 products to PDF the way the main window does it (the
// review list's keys, the fetch into the output grid, the PDF job through
// the output frame, the Quoted status built and saved) against the PDF job
// alone over the same fetched grid.  The fetch and the save answer from
// memory, so the frame's own cost is what the ratio shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "client/OutputJobs.h"
#include "client/ProductOutput.h"
#include "core/data/ProductDataGrid.h"
#include "output/demo/DemoQuote.h"
#include "output/pdf/RVPDFJob.h"
#include "platform/text/DateTime.h"
#include "sheets/form/RVForm.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProducts = 100;

std::string DemoFolder() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "demo").string();
}

rv::TDemoQuoteInput& Demo() {
  static rv::TDemoQuoteInput input(DemoFolder(), kProducts);
  return input;
}

// The window as the frame sees it, answering the fetch from the demo rows.
class TBenchWindow : public rv::TBulkFrameHost, public rv::TProductOutputHost {
public:
  int saved = 0;
  void LogEvent(const std::string&) override {}
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string&) override {}
  void Progress(int, int, int, const std::string&) override {}
  bool Aborted() override { return false; }
  void EndProgress() override {}
  void PostCurrentProduct() override {}
  void SetLinkNotify(bool) override {}
  int FetchProducts(rv::TRVProductDataGrid& grid) override {
    rv::TRVProductDataGrid& demo = Demo().Products();
    grid.Clear();
    grid.AssignColumns(demo);
    for (int row = 0; row < demo.RowCount(); ++row) grid.AppendRowFrom(demo, row);
    return 2000;
  }
  void LoadProduct(rv::TRVProductDataGrid&, int) override {}
  void StoreProduct(rv::TRVProductDataGrid&) override {}
  void ClearModified() override {}
  void SaveProducts(rv::TRVProductDataGrid& output) override { saved += output.RowCount(); }
  void ReloadCurrentProduct() override {}
  void ShowError(const std::string&, const std::string& text) override { throw std::runtime_error(text); }
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&) override {}
  std::string MainTable() override { return Demo().Sheet().QuoteInfo().MainTable; }
  std::string UserName() override { return "bench"; }
  std::vector<std::string> PictureFields() override { return {}; }
  void FetchMasterProducts(rv::TRVProductDataGrid&) override {}
  bool ConfirmMultipleFiles(const std::string&) override { return true; }
  rv::TDateTime Now() override { return rv::EncodeDateTime(2026, 1, 1, 12, 0, 0, 0); }
};

std::string OutFile(const char* name) { return rv::bench::BenchOutputFile("rv_exportbench_", name); }

void BM_ExportFromWindow(benchmark::State& state) {
  TBenchWindow window;
  rv::TProductKeys review;
  rv::TRVProductDataGrid& demo = Demo().Products();
  for (int row = 0; row < demo.RowCount(); ++row) review.emplace_back(demo.GetModelNumber(row), demo.GetDashCode(row));
  rv::TProductOutputJob job;
  job.FileName = OutFile("window.pdf");
  job.SetQuoted = true;
  const int options = rv::pdoEmbedXML;
  for (auto _ : state) {
    const auto outcome = rv::RunProductOutput(window, window, job, review, rv::PdfOutputRun(Demo().Sheet(), window, options));
    benchmark::DoNotOptimize(outcome.QuotedSaved);
  }
}

void BM_PdfJobAlone(benchmark::State& state) {
  TBenchWindow window;
  rv::TRVProductDataGrid grid;
  window.FetchProducts(grid);
  const std::string file = OutFile("job.pdf");
  for (auto _ : state) {
    rv::TRVPDFJob job;
    benchmark::DoNotOptimize(job.Execute(Demo().Sheet(), grid, file, rv::pdoEmbedXML));
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  b->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ExportFromWindow)->Apply(Setup);
BENCHMARK(BM_PdfJobAlone)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(argc, argv, [] { Demo(); }, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "export-pdf-vs-job", "BM_ExportFromWindow", "BM_PdfJobAlone", TGoalBound::kAtMost, 1.3);
  });
}
