// Report output on screen: the save dialog the preview's Excel and PDF
// buttons and the report commands ask with, the message and error boxes,
// and the wait cursor while a report is written.  A window program
// installs it with SetReportOutputUI.
#pragma once

#include <QStringList>
#include <string>

#include "output/reports/RVReportOutputUI.h"

class QFileDialog;
class QWidget;

namespace rv {

// A filter "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*" as the
// dialog's name filters: one per pair, by its name ("*.*" reads as every
// file).
QStringList SaveDialogFilters(const std::string& filter);

// The save dialog of a request: its filters with the first chosen, the name
// offered, the suffix of the chosen filter (else the request's) added to a
// name typed without one, and a question before a file is replaced.
void ConfigureSaveDialog(QFileDialog& dialog, const TReportFileRequest& request);

class TWidgetReportOutputUI : public TReportOutputUI {
public:
  explicit TWidgetReportOutputUI(QWidget* parent = nullptr) : parent_(parent) {}
  std::string AskSaveFileName(const TReportFileRequest& request) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void SetBusy(bool busy) override;

private:
  QWidget* parent_;
};

}  // namespace rv
