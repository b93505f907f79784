// The dialog host of the window programs: shows the script dialogs as forms
// on the GUI thread, also when the script runs on another thread (the
// caller then waits for the answer).  Without a QApplication it answers as
// the headless host does.
#pragma once

#include "output/dialogs/ScriptDialogHost.h"

namespace rv {

class TWidgetDialogHost : public TScriptDialogHost {
public:
  void RadioDialog(const TChoiceDlgRequest& request, TNorvRadioDlgResult& result) override;
  void CheckListDialog(const TChoiceDlgRequest& request, TNorvCheckListDlgResult& result) override;
  void EditDialog(const TEditDlgRequest& request, TNorvEditDlgResult& result) override;
  void BrowseDialog(const TBrowseDlgRequest& request, TNorvBrowseDlgResult& result) override;
  int MessageDialog(const std::string& text, int type, const std::vector<int>& buttons) override;
};

}  // namespace rv
