/*
 * Builds the shared environment of defaults once, at its first use.
 */
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

const SheetEnvironment& SheetEnvironment::Headless() {
  static const SheetEnvironment headless;
  return headless;
}

}  // namespace rv
