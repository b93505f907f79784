#include "launchers/launch_widgets/LaunchErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <iostream>

#include "platform/text/CodePage.h"

namespace rv {

bool LaunchDisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::string(platform).rfind("offscreen", 0) == 0) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<QMessageBox> MakeLaunchErrorBox(const std::string& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, kLauncherTitle,
                                           QString::fromStdString(Win1252ToUtf8(text)), QMessageBox::Ok);
  return box;
}

void ReportLaunchError(const std::string& text, int argc, char** argv) {
  std::cerr << text << std::endl;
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
