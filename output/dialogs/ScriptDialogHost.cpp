#include "output/dialogs/ScriptDialogHost.h"

#include "platform/win/TraceSink.h"

namespace rv {

namespace {

// The silent answer of every dialog: mrNone, the result's answers left
// empty, and the caption in the trace so a log shows what was asked.
void AnswerUnshown(const char* what, const std::string& caption, TNorvDlgResult& result) {
  TraceWrite(std::string("Script dialog not shown (no display): ") + what + " \"" + caption + "\"");
  result.ModalResult = 0;
}

}  // namespace

void TScriptDialogHost::RadioDialog(const TChoiceDlgRequest& request, TNorvRadioDlgResult& result) {
  AnswerUnshown("NorvRadioDlg", request.Frame.Caption, result);
}

void TScriptDialogHost::CheckListDialog(const TChoiceDlgRequest& request, TNorvCheckListDlgResult& result) {
  AnswerUnshown("NorvCheckListDlg", request.Frame.Caption, result);
}

void TScriptDialogHost::EditDialog(const TEditDlgRequest& request, TNorvEditDlgResult& result) {
  AnswerUnshown("NorvEditDlg", request.Frame.Caption, result);
}

void TScriptDialogHost::BrowseDialog(const TBrowseDlgRequest& request, TNorvBrowseDlgResult& result) {
  AnswerUnshown("NorvBrowseDlg", request.Frame.Caption, result);
}

int TScriptDialogHost::MessageDialog(const std::string& text, int, const std::vector<int>&) {
  TNorvDlgResult none;
  AnswerUnshown("NorvMessageDlg", text, none);
  return none.ModalResult;
}

}  // namespace rv
