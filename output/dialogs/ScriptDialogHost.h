// What the script dialogs ask of the program that shows them.  The library
// (DialogScriptLibrary.h) turns script arguments into these requests and
// hands the filled result objects to the script.  The default host shows
// nothing: it writes the caption to the trace and answers mrNone with empty
// answers, which is what the server and the engine library use.  The window
// programs use the host of output/output_widgets.
#pragma once

#include <string>
#include <vector>

#include "output/dialogs/DlgResults.h"

namespace rv {

// The button row and the minimum size every script dialog takes.
struct TScriptDlgFrame {
  std::string Caption;
  std::vector<std::string> ButtonCaptions;
  std::vector<int> ButtonResults;  // modal result per button; 0 beyond the end
  int DefaultButton = 0;
  int MinWidth = 0;                // 0 for none
  int MinHeight = 0;
};

// A choice among radio buttons, or (check list) a list of check boxes.
struct TChoiceDlgRequest {
  TScriptDlgFrame Frame;
  std::string Question;
  std::vector<std::string> Items;
  int DefaultItem = -1;
};

enum TEditKind { edkText = 0, edkInteger = 1 };

struct TEditDlgRequest {
  TScriptDlgFrame Frame;
  std::vector<std::string> Labels;
  std::vector<std::string> Values;  // one per label; missing ones are empty
  std::vector<int> Kinds;           // TEditKind per label; missing ones are text
};

struct TBrowseDlgRequest {
  TScriptDlgFrame Frame;
  std::string Question;
  std::string Directory;
  std::string SubFolder;
};

class TScriptDialogHost {
public:
  virtual ~TScriptDialogHost() = default;
  // Each fills ModalResult and the answers of the result; Caption is set by
  // the caller.
  virtual void RadioDialog(const TChoiceDlgRequest& request, TNorvRadioDlgResult& result);
  virtual void CheckListDialog(const TChoiceDlgRequest& request, TNorvCheckListDlgResult& result);
  virtual void EditDialog(const TEditDlgRequest& request, TNorvEditDlgResult& result);
  virtual void BrowseDialog(const TBrowseDlgRequest& request, TNorvBrowseDlgResult& result);
  // type is an mt value, buttons are modal results; answers the modal result.
  virtual int MessageDialog(const std::string& text, int type, const std::vector<int>& buttons);
};

}  // namespace rv
