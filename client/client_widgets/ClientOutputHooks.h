// The answers the output libraries ask of a program with windows: the
// report output's save dialog, messages and hourglass over the main window,
// the preview's Excel button, the report options dialog and the printers.
#pragma once

class QWidget;

namespace rv {

// Once, after the start-up units and before the first command.
void InstallClientOutputHooks(QWidget* window);

}  // namespace rv
