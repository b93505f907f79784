// The outputs of a report: preview and print on the preview engine (a
// measuring pass counts the pages, a drawing pass draws them), PDF in one
// pass, and the preview window's buttons.
#include <chrono>
#include <exception>
#include <memory>

#include "core/base/DebugTrace.h"
#include "output/pdf/PdfClasses.h"
#include "output/print/PrintPreview.h"
#include "output/reports/RVBasicReports.h"
#include "output/reports/RVReportCanvases.h"
#include "output/reports/RVReportOutputUI.h"

namespace rv {

namespace {

bool HasNoData(const TRVReport& report) { return report.Columns.empty() || report.RowCount() == 0; }

// Pushes an engine for the duration of an output and pops it in every case.
class TEngineScope {
public:
  TEngineScope(std::vector<std::unique_ptr<TPrintPreview>>& engines, TPrintDevice* device) : engines_(engines) {
    // Each engine is allocated on its own, so a nested output that makes the vector grow does not
    // move it, and references held by an outer output stay valid.
    engines_.push_back(std::make_unique<TPrintPreview>(device));
  }
  ~TEngineScope() { engines_.pop_back(); }
  TEngineScope(const TEngineScope&) = delete;
  TEngineScope& operator=(const TEngineScope&) = delete;
  // Answers the newest engine, which is this scope's own only while no inner scope is open.
  TPrintPreview& Engine() { return *engines_.back(); }

private:
  std::vector<std::unique_ptr<TPrintPreview>>& engines_;
};

}  // namespace

TRVReport::TRVReport() = default;
// Defined where TPrintPreview is a complete type, which destroying the unique_ptrs in Engines
// requires.
TRVReport::~TRVReport() = default;

// The callbacks capture the report and the engine by reference but are stored in the engine
// itself, so the report has to outlive it. The Excel and customize callbacks are set only when
// there is something for them to call.
void TRVReport::ConnectPreviewButtons(TPrintPreview& engine) {
  engine.OnPrint = [this] { PreviewPrintClick(); };
  engine.OnPDF = [this] { PreviewPdfClick(); };
  if (HasReportExcelOutput()) engine.OnExcel = [this] { PreviewExcelClick(); };
  if (OnCustomizeReport) engine.OnCustomize = [this] { OnCustomizeReport(*this); };
  // A refresh lays the report out again on the same engine instead of pushing a new one.
  engine.OnRefresh = [this, &engine] { RunCanvasOutput(engine, true, 1, false, true); };
}

void TRVReport::Preview() {
  TEngineScope scope(Engines, OutputDevice);
  ConnectPreviewButtons(scope.Engine());
  RunCanvasOutput(scope.Engine(), true, 1, false, true);
}

void TRVReport::Print(int copies, bool onlyIfData, bool endDocument) {
  TEngineScope scope(Engines, OutputDevice);
  RunCanvasOutput(scope.Engine(), false, copies, onlyIfData, endDocument);
}

void TRVReport::RunCanvasOutput(TPrintPreview& engine, bool preview, int copies, bool onlyIfData,
                                bool endDocument) {
  struct TReset {
    TRVReport& report;
    TPrintPreview& engine;
    // Runs on every way out, including the early return and exceptions. Errors from the progress
    // callback are swallowed because an exception leaving a destructor would end the program.
    ~TReset() {
      try {
        if (report.OnUpdateProgress) report.UpdateProgress("", -1);
      } catch (...) {
      }
      engine.SetCopies(1);
      engine.SetTitle("");
    }
  } reset{*this, engine};
  // Leaves before StartDoc, so a report without data begins no document at all.
  if (onlyIfData && HasNoData(*this)) return;

  engine.SetTitle(Title);
  engine.SetCopies(copies);
  engine.SetPortrait((Options & ReportOptionBit(roPortrait)) != 0);
  engine.StartDoc(preview ? TPrintType::ptPreview : TPrintType::ptPrinter);
  try {
    TPainterReportCanvas canvas(engine);
    FitReportColumns(*this, canvas);
    // A provisional value, as the real count is known only once the measuring pass returns.
    PageCount = 1;
    TReportRowHeights heights;
    canvas.Measuring = true;
    PageCount = LayoutReportPages(*this, canvas, "Preparing Preview", &heights);
    canvas.Measuring = false;
    // Reuses the heights just recorded, so the page breaks match the count already stored in
    // PageCount.
    LayoutReportPages(*this, canvas, "Displaying Preview", &heights);
  } catch (...) {
    // Drops the begun document before passing the error on; EndDoc is not reached in that case.
    engine.Abort();
    throw;
  }
  if (endDocument) engine.EndDoc();
}

void TRVReport::ExportToPDF(TPDFDocument* document, const std::string& fileName, const std::string& modelNumber,
                            const std::string& dashCode, bool onlyIfData) {
  if (onlyIfData && HasNoData(*this)) return;
  std::unique_ptr<TPDFDocument> own;
  if (!document) {
    own = std::make_unique<TPDFDocument>();
    own->Title = Title;
    own->BeginDoc(fileName);
    document = own.get();
  }
  bool written = false;
  {
    // The rows travel in the file whether or not the layout completed; a
    // document made here is kept only when it did (an older file of the
    // name stays otherwise).
    struct TEmbed {
      TRVReport& report;
      TPDFDocument& doc;
      const std::string &model, &dash;
      // The embed object is declared before the canvas and so is destroyed after it, but still
      // before EndDoc below. The rows are therefore added once the canvas is gone and while the
      // document is open.
      ~TEmbed() {
        try {
          // The fastest level: a large report's rows would otherwise cost
          // as much to pack as the pages take to write.
          doc.EmbedData(report.ReportDataXML(false, model, dash), "%NORVANE REPORT", "Report", true, 1);
        } catch (...) {
        }
      }
    } embed{*this, *document, modelNumber, dashCode};
    TPdfReportCanvas canvas(*document, ReportPdfPageSize(*this), DisplayTitle, Title);
    FitReportColumns(*this, canvas);
    PageCount = 1;
    // No heights are passed, since a single pass measures and draws each row in turn.
    LayoutReportPages(*this, canvas, "Writing PDF");
    canvas.Finish();
    if (OnUpdateProgress) UpdateProgress("", -1);
    written = true;
  }
  // A document supplied by the caller is left open, so that caller has to end it.
  if (own && written) own->EndDoc();
}

// --- the preview window's buttons ---------------------------------------------------

void TRVReport::PreviewPrintClick() { Print(1, false, true); }

void TRVReport::PreviewExcelClick() {
  const TReportExcelOutput& excel = ReportExcelOutput();
  if (!excel.Write) return;
  TReportOutputUI& ui = ReportOutputUI();
  const std::string fileName =
      ui.AskSaveFileName({excel.DefaultExt, excel.Filter, GetDefaultFileName() + excel.DefaultExt});
  if (fileName.empty()) return;
  try {
    // The busy state ends with the try block, before a message or an error is shown.
    TReportBusyScope busy;
    const auto start = std::chrono::steady_clock::now();
    excel.Write(*this, fileName);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Norv_DebugFmt(true, "NExcel Report Output in %.3f sec.", elapsed.count());
  } catch (const std::exception& e) {
    ui.ShowError(e.what());
    // Returns here so that a failed export does not go on to report completion.
    return;
  }
  ui.ShowMessage("Export completed.");
}

void TRVReport::PreviewPdfClick() {
  TReportOutputUI& ui = ReportOutputUI();
  const std::string fileName =
      ui.AskSaveFileName({".pdf", "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*", GetDefaultFileName() + ".pdf"});
  if (fileName.empty()) return;
  try {
    TReportBusyScope busy;
    // With no document passed in, ExportToPDF creates, fills and ends its own. An empty report is
    // written too, because onlyIfData is false.
    ExportToPDF(nullptr, fileName, "", "", false);
  } catch (const std::exception& e) {
    ui.ShowError(e.what());
  }
}

}  // namespace rv
