// How a launcher without a window tells the user what went wrong: the text
// always goes to standard error (a launcher is also started by scripts and
// by the server's hand-over, where nobody sees a box), and into an error
// box when a display is there.
#pragma once

#include <memory>
#include <string>

class QMessageBox;

namespace rv {

inline constexpr const char* kLauncherTitle = "Ravlen Enterprise";

// Whether a box can be shown: a display is named and the platform is not
// the offscreen one.
bool LaunchDisplayAvailable();

// The error box for text (Windows-1252), not yet shown.
std::unique_ptr<QMessageBox> MakeLaunchErrorBox(const std::string& text);

// Writes text to standard error and, with a display, shows it in the box
// until the user closes it.  Needs no QApplication; makes one when needed.
void ReportLaunchError(const std::string& text, int argc, char** argv);

}  // namespace rv
