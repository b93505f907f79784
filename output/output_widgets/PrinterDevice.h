// The real printer as a print device: Qt's printer over the system's print
// spooler.  Installing makes it the default device of the shared print job
// (when no device is configured) and the preview window the preview
// engine's window.
#pragma once

#include <QPrinter>
#include <memory>

#include "output/print/PrintDevice.h"

class QWidget;

namespace rv {

class TPrinterDevice : public TPrintDevice {
public:
  TPrinterDevice();
  std::string Name() const override;
  bool HasSetupDialog() const override { return true; }
  // The page setup dialog; true when the user confirmed it.
  bool ShowSetupDialog(QWidget* parent);

protected:
  QPainter& OpenPage(const TPageLayout& layout, bool firstPage) override;
  void ClosePage() override {}
  void FinishDocument() override;
  void DiscardDocument() override;

private:
  // The printer's paper, margins and resolution as the device's setup.
  void ReadSetup();

  QPrinter printer_;
  QPainter painter_;
};

// The printer setup of the shared device: the dialog for a real printer,
// nothing for the others.  True when a dialog was confirmed.
bool ShowPrinterSetup(TPrintDevice& device, QWidget* parent);

// The default printer for the shared print job and the preview window.
void InstallPrintWidgets();

}  // namespace rv
