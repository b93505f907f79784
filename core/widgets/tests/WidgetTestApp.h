// Shared set-up of the widget tests: one QApplication per test program
// (offscreen, as the test runner sets it), and the screenshots of
// testsupport/Screenshot.h.
#pragma once

#include <QApplication>
#include <cstdlib>

#include "testsupport/Screenshot.h"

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

}  // namespace rv::test
