/*
 * Holds the process's print device in one static record, made on the first request and kept for
 * later ones. A configured spec wins over RAVLEN_PRINTER, and the finder is asked only when both
 * are empty. The availability check makes the device too, so a later request finds it ready.
 */
#include "output/print/SharedPrinter.h"

#include <cstdlib>

namespace rv {

namespace {

struct TSharedPrinter {
  std::unique_ptr<TPrintDevice> Device;
  TPrinterFinder Finder;
  std::string Configured;
};

TSharedPrinter& Shared() {
  static TSharedPrinter shared;
  return shared;
}

}  // namespace

void SetDefaultPrinterFinder(TPrinterFinder finder) { Shared().Finder = std::move(finder); }

void SetConfiguredPrinter(const std::string& spec) {
  Shared().Configured = spec;
  // A device inside a document stays, because dropping it would lose the open job.
  if (Shared().Device && !Shared().Device->Printing()) Shared().Device.reset();
}

void SetPrinter(std::unique_ptr<TPrintDevice> device) { Shared().Device = std::move(device); }

TPrintDevice& Printer() {
  TSharedPrinter& s = Shared();
  if (s.Device) return *s.Device;
  std::string spec = s.Configured;
  if (spec.empty())
    if (const char* env = std::getenv("RAVLEN_PRINTER")) spec = env;
  if (!spec.empty()) {
    s.Device = MakePrintDevice(spec);
  } else if (s.Finder) {
    s.Device = s.Finder();
  }
  if (!s.Device) throw EPrintDeviceError("No printer is installed");
  return *s.Device;
}

bool IsPrinterAvailable() {
  try {
    Printer();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace rv
