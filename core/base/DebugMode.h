// The process-wide debug switch of the programs (RVDebugMode): off at
// start; the client sets it from its preferences and toggles it with its
// Debug Mode command; the calculation engine traces runs while it is on.
// Atomic, so request threads may read it while the window thread flips it.
// Headless sheet code reads the copy in its SheetEnvironment instead.
#pragma once

namespace rv {

bool RVDebugMode();
void SetRVDebugMode(bool on);

}  // namespace rv
