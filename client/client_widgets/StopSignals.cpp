#include "client/client_widgets/StopSignals.h"

#include <signal.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace rv {
namespace {

std::atomic<bool> gStopRequested{false};

void OnStopSignal(int) { gStopRequested = true; }

bool AnyWindowShown() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(),
                     [](const QWidget* w) { return w->isVisible() && w->windowType() != Qt::Desktop; });
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void WatchStopSignals(QApplication& app, const std::function<void()>& stopping) {
  auto* timer = new QTimer(&app);
  QObject::connect(timer, &QTimer::timeout, &app, [&stopping] {
    if (gStopRequested) CloseForStop(stopping);
  });
  timer->start(100);
}

void CloseForStop(const std::function<void()>& stopping) {
  if (stopping) stopping();
  QApplication::closeAllWindows();
  // A dialog closed from its own show (a progress report there lets this
  // run) is hidden before its exec() enters its loop, which then waits for
  // ever: ending the application ends that loop too.
  if (!AnyWindowShown()) QCoreApplication::exit(0);
}

}  // namespace rv
