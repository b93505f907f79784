/*
 * Gives the custom-sheet commands their dialog, port and user from the main window, keeping
 * references that must outlive this host.
 */
#include "client/client_widgets/CustomQuoteCommands.h"

#include "client/client_widgets/DlgCreateCustomQuote.h"
#include "engine/clientport/ClientPort.h"

namespace rv {

TWindowCustomSheetHost::TWindowCustomSheetHost(QWidget* window, TClientCommandHost& commands, TRVClientPort& port,
                                               TRVUserDef& user, std::function<void()> fillSheetList)
    : window_(window), commands_(commands), port_(port), sheets_(port), user_(user),
      fillSheetList_(std::move(fillSheetList)) {}

bool TWindowCustomSheetHost::RunCustomQuoteDialog(TCustomQuoteForm& form) {
  // The connection state is read once, as the dialog is built; a later change does not reach it
  // through this argument.
  TDlgCreateCustomQuote dialog(form, sheets_, port_.Connected(), window_);
  if (OnDialog) OnDialog(dialog);
  return dialog.exec() == QDialog::Accepted;
}

void TWindowCustomSheetHost::FillSheetList() {
  if (fillSheetList_) fillSheetList_();
}

}  // namespace rv
