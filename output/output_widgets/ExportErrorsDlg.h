// The errors of an export with the debug log: copied to the clipboard for
// the user to paste, and sent on request as a mail to the support address.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/output_widgets/ModalForm.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace rv {

class TDialogPrompts;

class TdlgExportErrors : public TModalForm {
  Q_OBJECT
public:
  // supportEmail and mailBodyLimit: the client's preferences of that name.
  TdlgExportErrors(std::string supportEmail, int mailBodyLimit, QWidget* parent = nullptr);

  // Fills the memo with the errors and the debug log (a missing or
  // unreadable log raises before anything is shown), copies the text to the
  // clipboard and shows the dialog; "Report to Norvane" opens the mail
  // link.  The caller reads cbNoShow afterwards.
  void ShowErrors(const std::vector<std::string>& errors, const std::string& subject, const std::string& debugFile);
  // ShowErrors without showing the dialog.
  void Prepare(const std::vector<std::string>& errors, const std::string& debugFile);
  // Opens the mail link; a failure is told through the prompts.
  void SendReport(const std::string& subject);

  // Opens a link: the desktop services, else xdg-open, unless set.
  std::function<bool(const QUrl&)> OpenUrl;
  TDialogPrompts* Prompts = nullptr;  // UserPrompts() when null

  QPlainTextEdit* Memo1;
  QPushButton *btnSendEmail, *btnClose;
  QCheckBox* cbNoShow;

private:
  std::string supportEmail_;
  int mailBodyLimit_;
};

}  // namespace rv
