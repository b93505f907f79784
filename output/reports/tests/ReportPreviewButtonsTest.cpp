// The preview window's buttons of a report: which are offered, and what the
// Excel and PDF buttons tell the user.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/reports/RVReportOutputUI.h"
#include "output/reports/tests/ReportTestSupport.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using testing_reports::TCapturingWindow;
using testing_reports::TCapturingWindowScope;

// Records what the preview buttons ask and say instead of opening dialogs. Answer is the file name
// given to every request, and an empty one acts as a cancelled dialog.
class TRecordingUI : public TReportOutputUI {
public:
  std::string Answer;
  std::vector<TReportFileRequest> Asked;
  std::vector<std::string> Messages, Errors;
  int BusyDepth = 0, BusyMax = 0;

  std::string AskSaveFileName(const TReportFileRequest& request) override {
    Asked.push_back(request);
    return Answer;
  }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  void SetBusy(bool busy) override {
    // Each busy call must be matched by a call that ends it: a depth of 0 afterwards shows the
    // cursor was restored, and the maximum shows that it was set at all.
    BusyDepth += busy ? 1 : -1;
    BusyMax = std::max(BusyMax, BusyDepth);
  }
};

class ReportPreviewButtons : public ::testing::Test {
protected:
  static void SetUpTestSuite() { testing_reports::EnsureGuiApp(); }

  ReportPreviewButtons() {
    ui_ = std::make_shared<TRecordingUI>();
    // The output UI is shared by all reports, while the fixture keeps its own pointer so the tests
    // can read the records.
    SetReportOutputUI(ui_);
    testing_reports::FillSmallReport(report_, 3);
    // The report gets only a pointer to the device. The device is declared before the report and
    // therefore outlives it.
    report_.OutputDevice = &device_;
  }
  ~ReportPreviewButtons() override {
    // Both settings outlast the fixture, so they are reset here; otherwise the next test would
    // start with this one's UI and Excel button.
    SetReportOutputUI(nullptr);
    SetReportExcelOutput({});
  }


  TVirtualPrintDevice device_;
  TRVReport report_;
  std::shared_ptr<TRecordingUI> ui_;
  TCapturingWindowScope window_;
  test::TempFolder temp_;
};

TEST_F(ReportPreviewButtons, ExcelButtonOnlyWithAnExcelOutputCustomizeOnlyWithAHandler) {
  // Each preview adds one entry to Shown, so the second preview below is read at index 1.
  report_.Preview();
  ASSERT_EQ(TCapturingWindow::Shown.size(), 1u);
  EXPECT_FALSE(TCapturingWindow::Shown[0].Excel) << "no Excel output installed: no button";
  EXPECT_FALSE(TCapturingWindow::Shown[0].Customize);
  EXPECT_TRUE(TCapturingWindow::Shown[0].PDF);
  EXPECT_TRUE(TCapturingWindow::Shown[0].Print);

  // The entry holds the default extension, the dialog filter and the function that writes the
  // file.
  SetReportExcelOutput({".xlsx", "Excel Files (*.xlsx)|*.xlsx", [](TRVReport&, const std::string&) {}});
  report_.OnCustomizeReport = [](TRVReport&) {};
  report_.Preview();
  ASSERT_EQ(TCapturingWindow::Shown.size(), 2u);
  EXPECT_TRUE(TCapturingWindow::Shown[1].Excel);
  EXPECT_TRUE(TCapturingWindow::Shown[1].Customize);
  EXPECT_EQ(report_.CurrentEngine(), nullptr) << "the engine is popped after the preview";
}

TEST_F(ReportPreviewButtons, ExcelButtonReportsCompletionOnlyOnSuccess) {
  std::string written;
  bool fail = false;
  SetReportExcelOutput({".xlsx", "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*",
                        [&](TRVReport& report, const std::string& fileName) {
                          EXPECT_EQ(&report, &report_);
                          // The flag is captured by reference, so the same installed writer can be
                          // made to fail for a later preview.
                          if (fail) throw std::runtime_error("The disk is full");
                          written = fileName;
                        }});
  ui_->Answer = (temp_ / "out.xlsx");
  // Presses the Excel button while the window is up; it is set again before each further preview.
  TCapturingWindow::WhileShown = [](IPrintPreviewWindow& w) { w.OnExcel(); };
  report_.Preview();
  EXPECT_EQ(written, ui_->Answer);
  ASSERT_EQ(ui_->Asked.size(), 1u);
  EXPECT_EQ(ui_->Asked[0].DefaultExt, ".xlsx");
  EXPECT_EQ(ui_->Asked[0].Filter, "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
  // The suggested name starts with the report's short title; the time after it varies, so only the
  // two ends are compared.
  EXPECT_EQ(ui_->Asked[0].FileName.rfind("Small ", 0), 0u) << ui_->Asked[0].FileName;
  EXPECT_EQ(ui_->Asked[0].FileName.substr(ui_->Asked[0].FileName.size() - 5), ".xlsx");
  EXPECT_EQ(ui_->Messages, std::vector<std::string>{"Export completed."});
  EXPECT_TRUE(ui_->Errors.empty());
  EXPECT_EQ(ui_->BusyDepth, 0);
  EXPECT_EQ(ui_->BusyMax, 1) << "the hourglass while writing";

  // A failure shows its error, never "Export completed.", and the cursor
  // comes back.
  fail = true;
  // The message of the successful export must go first, or the empty check below would see it.
  ui_->Messages.clear();
  TCapturingWindow::WhileShown = [](IPrintPreviewWindow& w) { w.OnExcel(); };
  report_.Preview();
  EXPECT_TRUE(ui_->Messages.empty());
  EXPECT_EQ(ui_->Errors, std::vector<std::string>{"The disk is full"});
  EXPECT_EQ(ui_->BusyDepth, 0);

  // Cancelling the dialog writes nothing and says nothing.
  fail = false;
  written.clear();
  // An empty answer now plays the cancelled dialog.
  ui_->Answer.clear();
  ui_->Errors.clear();
  TCapturingWindow::WhileShown = [](IPrintPreviewWindow& w) { w.OnExcel(); };
  report_.Preview();
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(ui_->Messages.empty());
  EXPECT_TRUE(ui_->Errors.empty());
}

TEST_F(ReportPreviewButtons, PdfButtonWritesTheChosenFile) {
  ui_->Answer = (temp_ / "report.pdf");
  TCapturingWindow::WhileShown = [](IPrintPreviewWindow& w) { w.OnPDF(); };
  report_.Preview();
  ASSERT_EQ(ui_->Asked.size(), 1u);
  EXPECT_EQ(ui_->Asked[0].DefaultExt, ".pdf");
  EXPECT_EQ(ui_->Asked[0].Filter, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
  std::ifstream in(ui_->Answer, std::ios::binary);
  // The buffer starts as zero bytes, so a file that was not written fails the header check instead
  // of leaving stale text.
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head.substr(0, 5), "%PDF-");
  EXPECT_TRUE(ui_->Errors.empty());
}

TEST_F(ReportPreviewButtons, PrintButtonPrintsOneCopyWhileThePreviewIsShown) {
  TCapturingWindow::WhileShown = [this](IPrintPreviewWindow& w) {
    // Showing the preview must not open a document on the device; only the Print button does.
    EXPECT_FALSE(device_.Printing());
    w.OnPrint();
  };
  report_.Preview();
  EXPECT_FALSE(device_.Printing()) << "the document was ended";
  EXPECT_EQ(device_.Pages().size(), 1u);
  EXPECT_EQ(device_.Copies(), 1);
}

}  // namespace
}  // namespace rv
