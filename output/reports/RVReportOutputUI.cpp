/*
 * Keeps the installed UI and the installed workbook writer in function-local statics, which are
 * built on first use and shared by the whole program. The setters replace what is held, and the
 * getters return references to it.
 */
#include "output/reports/RVReportOutputUI.h"

#include <utility>

namespace rv {

namespace {

std::shared_ptr<TReportOutputUI>& InstalledUI() {
  static std::shared_ptr<TReportOutputUI> ui;
  return ui;
}

TReportExcelOutput& InstalledExcelOutput() {
  static TReportExcelOutput output;
  return output;
}

}  // namespace

std::string TReportOutputUI::AskSaveFileName(const TReportFileRequest&) { return {}; }
void TReportOutputUI::ShowMessage(const std::string&) {}
void TReportOutputUI::ShowError(const std::string&) {}
void TReportOutputUI::SetBusy(bool) {}

void SetReportOutputUI(std::shared_ptr<TReportOutputUI> ui) { InstalledUI() = std::move(ui); }

TReportOutputUI& ReportOutputUI() {
  static TReportOutputUI headless;
  return InstalledUI() ? *InstalledUI() : headless;
}

void SetReportExcelOutput(TReportExcelOutput output) {
  // Without Write the extension and filter are dropped too, so the slot ends up empty as a whole.
  if (!output.Write) output = {};
  InstalledExcelOutput() = std::move(output);
}

const TReportExcelOutput& ReportExcelOutput() { return InstalledExcelOutput(); }

bool HasReportExcelOutput() { return static_cast<bool>(InstalledExcelOutput().Write); }

}  // namespace rv
