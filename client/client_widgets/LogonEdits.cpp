/*
 * Filters the keys typed into a user name edit and sets up password edits.
 */
#include "client/client_widgets/LogonEdits.h"

#include <QApplication>
#include <QKeyEvent>

#include "client/UserFileName.h"

namespace rv {

void TUserNameEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool printable = !text.isEmpty() && text[0].isPrint();
  // Backspace gives no printable text and passes on; 0xE9 exceeds 0x7F and is dropped before
  // toLatin1 is reached.
  if (printable && (text.size() != 1 || text[0].unicode() > 0x7F || !IsUserNameChar(text[0].toLatin1()))) {
    if (Beeps) QApplication::beep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void MakePasswordEdit(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet("lineedit-password-character: 42");
}

}  // namespace rv
