// The client's process-wide debug switch. One flag for the whole process: the
// main window and the log-on form turn it on and off, the retailer tree adds
// each sheet's file name to its caption while it is on, and the calculator
// traces runs and collects compile messages. It is off at start.
//
// Reading and writing are atomic, so request and worker threads may read it
// while the GUI thread toggles it.
#pragma once

namespace rv {

bool RVDebugMode();
void SetRVDebugMode(bool on);

}  // namespace rv
