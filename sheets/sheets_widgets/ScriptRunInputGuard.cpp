/*
 * Drops user input aimed at one view or its descendants while the form's calculator reports a
 * running script. The constructor puts a filter on the whole application and the destructor takes
 * it off. In between, eventFilter asks the engine anew for each input event, so input flows again
 * once the run ends.
 */
#include "sheets/sheets_widgets/ScriptRunInputGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "sheets/form/RVForm.h"

namespace rv {

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

TScriptRunInputGuard::TScriptRunInputGuard(TRVForm& form, QWidget& view) : QObject(&view), form_(form), view_(view) {
  // Input reaches the focused or clicked child first: only an
  // application-wide filter sees it before any of them.
  qApp->installEventFilter(this);
}

TScriptRunInputGuard::~TScriptRunInputGuard() { qApp->removeEventFilter(this); }

bool TScriptRunInputGuard::eventFilter(QObject* watched, QEvent* event) {
  // The widget test makes the static_cast below sound: windows and other plain objects get events
  // too.
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // isAncestorOf is false for the view itself and across window borders, so a dialog parented to
  // the view keeps its input.
  if (widget != &view_ && !view_.isAncestorOf(widget)) return false;
  return form_.Calculator().Scripter().IsRunning();
}

}  // namespace rv
