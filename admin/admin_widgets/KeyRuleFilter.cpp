/*
 * Stands between the user's input and a line edit. The event filter catches key presses, the paste
 * shortcut and input-method commits and hands their text to Insert, which puts in only what
 * FilterTyped accepts. Text that code sets with setText does not pass through here.
 */
#include "admin/admin_widgets/KeyRuleFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/widgets/QtText.h"

namespace rv {

// The edit becomes the parent and deletes the filter with itself, so callers create one with new
// and keep no pointer.
TKeyRuleFilter::TKeyRuleFilter(QLineEdit& edit, TKeyRule rule) : QObject(&edit), edit_(edit), rule_(rule) {
  edit.installEventFilter(this);
  edit.setContextMenuPolicy(Qt::NoContextMenu);
  edit.setAcceptDrops(false);
}

bool TKeyRuleFilter::Insert(const QString& typed) {
  // What the rule sees is the text left once the selection is replaced.
  QString remaining = edit_.text();
  // With "12345" in the edit and "234" selected, the rule sees "15". The selection itself goes
  // only when insert replaces it, so input refused entirely leaves it in place.
  if (edit_.hasSelectedText()) remaining.remove(edit_.selectionStart(), edit_.selectedText().size());
  const TTypedText filtered = FilterTyped(rule_, FromQString(remaining), FromQString(typed));
  if (!filtered.Accepted.empty()) edit_.insert(ToQString(filtered.Accepted));
  return !filtered.Refused;
}

bool TKeyRuleFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &edit_ && event->type() == QEvent::InputMethod) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    // An empty commit belongs to a composition still in progress, which the edit has to handle
    // itself.
    if (input->commitString().isEmpty()) return false;
    if (!Insert(input->commitString())) QApplication::beep();
    // Returning true keeps the edit from inserting the same text a second time.
    return true;
  }
  if (watched != &edit_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Paste)) {
    if (!Insert(QApplication::clipboard()->text())) QApplication::beep();
    return true;
  }
  const QString text = key->text();
  // Backspace, movement and shortcuts are the edit's own.
  if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  if (!Insert(text)) QApplication::beep();
  return true;
}

}  // namespace rv
