/*
 * Reports a launch failure on standard error first, then in a modal box if the environment names a
 * display. A running QApplication is reused, else one is made for the life of the box.
 */
#include "launchers/launch_widgets/LaunchErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <iostream>

#include "platform/text/CodePage.h"

namespace rv {

bool LaunchDisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Only the start is compared, so a value with options after "offscreen" counts too.
  if (platform && std::string(platform).rfind("offscreen", 0) == 0) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string names no display.
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<QMessageBox> MakeLaunchErrorBox(const std::string& text) {
  // Qt breaks lines at LF alone; a CR before it would count as a break too.
  QString shown = QString::fromStdString(Win1252ToUtf8(text));
  shown.replace("\r\n", "\n");
  return std::make_unique<QMessageBox>(QMessageBox::Critical, kLauncherTitle, shown, QMessageBox::Ok);
}

void ReportLaunchError(const std::string& text, int argc, char** argv) {
  std::cerr << text << std::endl;
  // Must come before the QApplication below: Qt aborts the process when it cannot reach a display.
  if (!LaunchDisplayAvailable()) return;
  if (QApplication::instance()) {
    MakeLaunchErrorBox(text)->exec();
    return;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(kLauncherTitle);
  MakeLaunchErrorBox(text)->exec();
}

}  // namespace rv
