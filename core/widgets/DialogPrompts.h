// The questions a dialog puts to the user on its own behalf (confirmations,
// input boxes, error boxes).  Dialogs ask through this interface so that a
// test, or a caller with other needs, can answer in place of the user.
#pragma once

#include <string>

#include "core/widgets/MessageDialog.h"

class QWidget;

namespace rv {

class TDialogPrompts {
public:
  virtual ~TDialogPrompts() = default;
  // The message dialog; answers its modal result.
  virtual int Message(const TMessageDlgOptions& options);
  // An input box with a title, a prompt and value as the default; true and
  // the typed value on OK.
  virtual bool InputQuery(QWidget* parent, const std::string& title, const std::string& prompt, std::string& value);
  // An error box with an OK button.
  virtual void ShowError(QWidget* parent, const std::string& text);
};

// The prompts that ask the user.
TDialogPrompts& UserPrompts();

}  // namespace rv
