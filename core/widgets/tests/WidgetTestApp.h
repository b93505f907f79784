// Shared set-up of the widget tests: one QApplication per test program
// (offscreen, as the test runner sets it), and screenshots written to the
// build folder so a person can look at them.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace rv::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "widget-test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: at exit Qt's own globals may already be gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fixture's first member, so the application exists before its widgets.
struct TAppFirst {
  TAppFirst() { App(); }
};

// Writes the widget's picture to screenshots/<name>.png in the working
// folder (the test's build folder); answers the path.
inline QString SaveScreenshot(QWidget& widget, const std::string& name) {
  QDir().mkpath("screenshots");
  const QString path = QDir::current().absoluteFilePath("screenshots/" + QString::fromStdString(name) + ".png");
  widget.grab().save(path);
  return path;
}

}  // namespace rv::test
