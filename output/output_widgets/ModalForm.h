// The base of this folder's dialogs: closing one with the close box or
// Escape answers Cancel, as its Cancel button does.  (The run-time dialogs'
// base of core/widgets cannot be taken: its header's alignment type clashes
// with the report model's, which several of these dialogs include.)
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <string>

#include "core/widgets/MessageKinds.h"

namespace rv {

class TModalForm : public QDialog {
  Q_OBJECT
public:
  using QDialog::QDialog;
  void reject() override { done(mrCancel); }
};

// The row of OK (the default button, named btnOK) and Cancel (btnCancel,
// closing with mrCancel), right-aligned or centred, added to layout and
// answered in ok and cancel.  OK
// closes with mrOk when okCloses; otherwise the form connects it to the
// work it does first.
void AddOkCancelRow(TModalForm& form, QBoxLayout& layout, bool centred, bool okCloses, QPushButton*& ok,
                    QPushButton*& cancel, const char* okCaption = "OK");

// An error box through the prompts (UserPrompts() when null), for units
// that cannot include the prompts' header for the reason above.
void ShowFormError(QWidget* parent, const std::string& text, class TDialogPrompts* prompts = nullptr);

}  // namespace rv
