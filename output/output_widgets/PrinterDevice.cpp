/*
 * Drives a QPrinter as a print device, with one QPainter serving the whole document. ReadSetup
 * copies the printer's page layout into setup_, at construction and after a confirmed setup
 * dialog. OpenPage begins the painter for the first page and asks the printer for a new page after
 * that; FinishDocument or DiscardDocument then ends the painter.
 */
#include "output/output_widgets/PrinterDevice.h"

#include <QPageSetupDialog>
#include <QPrinterInfo>

#include "output/output_widgets/DlgPrintPreview.h"
#include "output/print/PrintPreview.h"
#include "output/print/SharedPrinter.h"
#include "platform/text/CodePage.h"

namespace rv {

TPrinterDevice::TPrinterDevice() : printer_(QPrinter::HighResolution) { ReadSetup(); }

std::string TPrinterDevice::Name() const { return Utf8ToWin1252(printer_.printerName().toStdString()); }

void TPrinterDevice::ReadSetup() {
  const QPageLayout layout = printer_.pageLayout();
  // This size leaves the orientation out, which is why that is passed on separately below.
  const QSizeF paper = layout.pageSize().size(QPageSize::Inch);
  const QMarginsF margins = layout.margins(QPageLayout::Inch);
  TPageSetup s;
  s.PaperWidth = paper.width();
  s.PaperHeight = paper.height();
  s.MarginX = margins.left();
  s.MarginY = margins.top();
  s.DpiX = s.DpiY = printer_.resolution();
  s.PaperId = layout.pageSize().id();
  CheckPageSetup(s);
  setup_ = s;
  SetOrientation(layout.orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                 : TPrinterOrientation::poPortrait);
}

bool TPrinterDevice::ShowSetupDialog(QWidget* parent) {
  // The dialog works on printer_ in place, so it is refused while a document is being printed.
  if (Printing()) return false;
  QPageSetupDialog dialog(&printer_, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  ReadSetup();
  return true;
}

QPainter& TPrinterDevice::OpenPage(const TPageLayout& layout, bool firstPage) {
  // The layout applies to the page that opens next.
  printer_.setPageOrientation(layout.Orientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                      : QPageLayout::Portrait);
  // Copies and title must reach the printer before begin() starts the job, so they are set for the
  // first page alone.
  if (firstPage) {
    printer_.setCopyCount(Copies());
    printer_.setDocName(QString::fromStdString(Win1252ToUtf8(Title())));
    if (!painter_.begin(&printer_)) throw EPrintDeviceError("The printer \"" + Name() + "\" could not start printing");
  } else if (!printer_.newPage()) {
    throw EPrintDeviceError("The printer \"" + Name() + "\" could not start a new page");
  }
  return painter_;
}

void TPrinterDevice::FinishDocument() {
  if (painter_.isActive() && !painter_.end())
    throw EPrintDeviceError("The printer \"" + Name() + "\" could not complete the document");
}

void TPrinterDevice::DiscardDocument() {
  if (!painter_.isActive()) return;
  // Abort comes before end(), which would otherwise complete the document and let it print.
  printer_.abort();
  painter_.end();
}

bool ShowPrinterSetup(TPrintDevice& device, QWidget* parent) {
  auto* printer = dynamic_cast<TPrinterDevice*>(&device);
  return printer && printer->ShowSetupDialog(parent);
}

void InstallPrintWidgets() {
  // The finder looks for a default printer when it is called, not when it is installed; without
  // one it returns null.
  SetDefaultPrinterFinder([]() -> std::unique_ptr<TPrintDevice> {
    if (QPrinterInfo::defaultPrinter().isNull()) return nullptr;
    return std::make_unique<TPrinterDevice>();
  });
  SetPrintPreviewWindowFactory([] { return std::make_unique<TdlgPrintPreview>(); });
}

}  // namespace rv
