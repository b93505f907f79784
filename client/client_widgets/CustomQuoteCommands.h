// The main window's side of the custom-sheet commands
// (client/CustomQuoteSheets.h): the dialog shown modally over the window,
// the requests on the session's port.  The window keeps one and binds the
// three commands to it:
//   actions_->Bind(TClientAction::CreateCustomQuote, [this] { CreateCustomQuoteSheet(customSheets_); });
#pragma once

#include <functional>

#include "client/CustomQuoteSheets.h"

class QWidget;

namespace rv {

class TDlgCreateCustomQuote;

class TWindowCustomSheetHost : public TCustomSheetHost {
public:
  // fillSheetList refills the window's retailer sheet list.
  TWindowCustomSheetHost(QWidget* window, TClientCommandHost& commands, TRVClientPort& port, TRVUserDef& user,
                         std::function<void()> fillSheetList);

  TClientCommandHost& Commands() override { return commands_; }
  ICustomSheetPort& CustomSheets() override { return sheets_; }
  bool RunCustomQuoteDialog(TCustomQuoteForm& form) override;
  TRVUserDef& CurrentUser() override { return user_; }
  void FillSheetList() override;

  // Called with the dialog before it shows (tests answer it from here).
  std::function<void(TDlgCreateCustomQuote& dialog)> OnDialog;

private:
  QWidget* window_;
  TClientCommandHost& commands_;
  TRVClientPort& port_;
  TClientPortCustomSheets sheets_;
  TRVUserDef& user_;
  std::function<void()> fillSheetList_;
};

}  // namespace rv
