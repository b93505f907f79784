#include "core/widgets/DialogPrompts.h"

#include <QInputDialog>
#include <QMessageBox>

#include "core/widgets/QtText.h"

namespace rv {

int TDialogPrompts::Message(const TMessageDlgOptions& options) { return CustomMessageDlg(options); }

bool TDialogPrompts::InputQuery(QWidget* parent, const std::string& title, const std::string& prompt,
                                std::string& value) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(parent, ToQString(title), ToQString(prompt), QLineEdit::Normal, ToQString(value), &ok);
  if (ok) value = FromQString(answer);
  return ok;
}

// The text is often a server's or a file's message: it is shown as it
// stands, never read as rich text.
void TDialogPrompts::ShowError(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString(), ToQString(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

TDialogPrompts& UserPrompts() {
  static TDialogPrompts prompts;
  return prompts;
}

}  // namespace rv
