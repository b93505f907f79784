// The process's one print job: the device every printout of the process
// draws on, so that a report printed while a job runs continues that job's
// document on a new page.  The device is the one set here, else the one a
// setting or RAVLEN_PRINTER names ("virtual:600", "pdf:<file>"), else the
// default printer the widgets layer finds.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "output/print/PrintDevice.h"

namespace rv {

using TPrinterFinder = std::function<std::unique_ptr<TPrintDevice>()>;

// The widgets layer's way to the default printer (nullptr when there is none).
void SetDefaultPrinterFinder(TPrinterFinder finder);
// The device setting ("" for none); checked when the device is made.
void SetConfiguredPrinter(const std::string& spec);
// Replaces the shared device (nullptr: made again on the next use).
void SetPrinter(std::unique_ptr<TPrintDevice> device);
// The shared device, made on first use.  Raises EPrintDeviceError when
// there is none or its setting is refused.
TPrintDevice& Printer();
// True when Printer() can be had without an error.
bool IsPrinterAvailable();

}  // namespace rv
