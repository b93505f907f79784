/*
 * Puts input events to one test, DropsBusyInput, from two places: the application's notify and the
 * stand-alone event filter, which both swallow what the test rejects. The override cursor is the
 * busy flag, so code that sets a wait cursor also stops input. What survives the test in notify
 * goes on to Qt inside a try block.
 */
#include "client/client_widgets/ClientApplication.h"

#include <QCursor>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace rv {

bool IsUserInputEvent(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool DropsBusyInput(const QObject* receiver, const QEvent& event, const QWidget* passing) {
  // Other events, such as paint and timer events, pass even while busy, so windows keep redrawing.
  if (!IsUserInputEvent(event)) return false;
  const QCursor* cursor = QApplication::overrideCursor();
  if (!cursor || cursor->shape() != Qt::WaitCursor) return false;
  // Input reaches a native QWindow before its widget, so the passing window must be let through in
  // both forms.
  if (passing && passing->isVisible()) {
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
      if (widget == passing || passing->isAncestorOf(widget)) return false;
    } else if (const auto* window = qobject_cast<const QWindow*>(receiver);
               window && passing->windowHandle() == window) {
      return false;
    }
  }
  return true;
}

TClientApplication::TClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TClientApplication::~TClientApplication() = default;

bool TClientApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (DropsBusyInput(receiver, *event, PassingWindow ? PassingWindow() : nullptr)) return true;
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Without a handler the exception travels on to the caller of notify.
    if (!OnException) throw;
    OnException(std::current_exception());
    return true;
  }
}

TBusyInputFilter::TBusyInputFilter(std::function<QWidget*()> passing, QObject* parent)
    : QObject(parent), passing_(std::move(passing)) {}

bool TBusyInputFilter::eventFilter(QObject* watched, QEvent* event) {
  return DropsBusyInput(watched, *event, passing_ ? passing_() : nullptr);
}

}  // namespace rv
