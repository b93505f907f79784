// SIGINT and SIGTERM for the client program: caught from the first line of
// main, so that a stop never ends the program half way through making a new
// install, and acted on by the event loop, which closes every window.
#pragma once

#include <functional>

class QApplication;

namespace rv {

// Catches SIGINT and SIGTERM; from then on a stop is requested.
void CatchStopSignals();

// Every 100 ms while a stop is requested: CloseForStop(stopping).
// `stopping` is read at each tick, so it may be set once the main window is
// there.
void WatchStopSignals(QApplication& app, const std::function<void()>& stopping);

// What a stop does: `stopping` (when set), then every window is closed.
// When no window is left on screen the program ends, every event loop
// with it: a dialog closed while it was still being shown has a loop of its
// own that no window closing can end any more.
void CloseForStop(const std::function<void()>& stopping);

}  // namespace rv
