// The row of buttons that dialogs built at run time get along their bottom:
// the script dialogs, the check-list dialog, the database and
// administration dialogs.  The layout rules are LayoutButtonRow's
// (DialogLayout.h); this unit measures the captions with the dialog's font
// and makes the buttons.
#pragma once

#include <string>
#include <vector>

#include "core/widgets/MarkupText.h"

#include <QDialog>
#include <QFont>

class QPushButton;

namespace rv {

struct TDialogButtonRow {
  std::vector<std::string> Captions;   // one button per caption, left to right
  std::vector<int> ModalResults;       // per button; 0 (closes nothing) beyond the end
  TAlignment ButtonAlign = taRightJustify;
  int DefaultButton = 0;               // gets the first place in the tab order and the focus
};

// The base of the dialogs built at run time: closing one with the close box
// or Escape answers Cancel (2), as a button row with Cancel would.
class TRunTimeDialog : public QDialog {
  Q_OBJECT
public:
  using QDialog::QDialog;
  void reject() override;
};

// The font of the dialogs built at run time: Arial (substituted) 12 pixels.
QFont RunTimeDialogFont();

// Adds the buttons to the dialog's client area, widening the dialog when the
// row does not fit.  A button with a modal result other than 0 closes the
// dialog with it.  Answers the buttons in caption order.
std::vector<QPushButton*> CreateDialogButtons(QDialog& dialog, const TDialogButtonRow& row);

}  // namespace rv
