/*
 * Connects the output libraries to their window-based dialogs and printers through four
 * registrations, the first handing over a shared report interface built on the main window.
 */
#include "client/client_widgets/ClientOutputHooks.h"

#include <memory>

#include "output/excel/ReportFileOutput.h"
#include "output/output_widgets/DlgRVReport.h"
#include "output/output_widgets/PrinterDevice.h"
#include "output/output_widgets/ReportOutputDialogs.h"
#include "output/reports/RVReportOutputUI.h"

namespace rv {

void InstallClientOutputHooks(QWidget* window) {
  SetReportOutputUI(std::make_shared<TWidgetReportOutputUI>(window));
  InstallReportWorkbookOutput();
  InstallReportOptionsDialog();
  InstallPrintWidgets();
}

}  // namespace rv
