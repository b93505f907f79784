#include "output/dialogs/ScriptDialogHost.h"

#include "platform/win/TraceSink.h"

namespace rv {

void TScriptDialogHost::TraceUnshown(const char* what, const std::string& caption) {
  TraceWrite(std::string("Script dialog not shown (no display): ") + what + " \"" + caption + "\"");
}

void TScriptDialogHost::RadioDialog(const TChoiceDlgRequest& request, TNorvRadioDlgResult& result) {
  TraceUnshown("NorvRadioDlg", request.Frame.Caption);
  result.ModalResult = 0;
}

void TScriptDialogHost::CheckListDialog(const TChoiceDlgRequest& request, TNorvCheckListDlgResult& result) {
  TraceUnshown("NorvCheckListDlg", request.Frame.Caption);
  result.ModalResult = 0;
}

void TScriptDialogHost::EditDialog(const TEditDlgRequest& request, TNorvEditDlgResult& result) {
  TraceUnshown("NorvEditDlg", request.Frame.Caption);
  result.ModalResult = 0;
}

void TScriptDialogHost::BrowseDialog(const TBrowseDlgRequest& request, TNorvBrowseDlgResult& result) {
  TraceUnshown("NorvBrowseDlg", request.Frame.Caption);
  result.ModalResult = 0;
}

int TScriptDialogHost::MessageDialog(const std::string& text, int, const std::vector<int>&) {
  TraceUnshown("NorvMessageDlg", text);
  return 0;
}

}  // namespace rv
