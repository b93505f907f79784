// The window benchmarks' start: an offscreen Qt application at 96 dpi, so
// their figures do not depend on the machine's display, around the same
// interleaved medians every goal is judged by.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <functional>

#include "bench/BenchGoals.h"

namespace rv::bench {

// What must go before the application does (windows, sheets, temporary
// folders) is released at the end of goals, which runs while it still lives.
inline int RunOffscreenMedians(int argc, char** argv, const std::function<void()>& prepare,
                               const std::function<void(const TGoalReporter&)>& goals) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_FONT_DPI", "96", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return RunInterleavedMedians(argc, argv, prepare, goals);
}

}  // namespace rv::bench
