// What report output asks of the program that shows it: a file name from a
// save dialog, a message, an error and a busy cursor.  The default answers
// no file and shows nothing, which is what headless programs use; the
// window programs install their own.
//
// The preview's Excel button writes a report workbook.  That writer lives
// above this library, so it installs itself here; while none is installed
// reports offer no Excel button.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace rv {

class TRVReport;

struct TReportFileRequest {
  std::string DefaultExt;  // ".pdf"
  std::string Filter;      // "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"
  std::string FileName;    // the name offered
};

class TReportOutputUI {
public:
  virtual ~TReportOutputUI() = default;
  // The file chosen, or "" when the user cancelled.
  virtual std::string AskSaveFileName(const TReportFileRequest& request);
  virtual void ShowMessage(const std::string& text);
  virtual void ShowError(const std::string& text);
  // The hourglass while busy is true.
  virtual void SetBusy(bool busy);
};

// Installs the program's answers; nullptr restores the default.
void SetReportOutputUI(std::shared_ptr<TReportOutputUI> ui);
TReportOutputUI& ReportOutputUI();

// Writes the report to a workbook file; raises on failure.
using TReportExcelWriter = std::function<void(TRVReport& report, const std::string& fileName)>;

struct TReportExcelOutput {
  std::string DefaultExt;  // with the dot
  std::string Filter;      // save-dialog filter, "Name (*.ext)|*.ext|..."
  TReportExcelWriter Write;
};

// Installs the Excel button's writer; one without Write removes it.
void SetReportExcelOutput(TReportExcelOutput output);
const TReportExcelOutput& ReportExcelOutput();
bool HasReportExcelOutput();

// Holds the busy cursor for a scope.
class TReportBusyScope {
public:
  TReportBusyScope() { ReportOutputUI().SetBusy(true); }
  ~TReportBusyScope() { ReportOutputUI().SetBusy(false); }
  TReportBusyScope(const TReportBusyScope&) = delete;
  TReportBusyScope& operator=(const TReportBusyScope&) = delete;
};

}  // namespace rv
