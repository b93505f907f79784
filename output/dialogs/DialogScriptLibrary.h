// TNorvDialogScriptLibrary: the script functions that ask the user
// (NorvRadioDlg, NorvCheckListDlg, NorvEditDlg, NorvBrowseDlg,
// NorvMessageDlg), the object NorvDlgResults that keeps their answers, the
// result classes' accessors and the mr, mb, mt and edt constants.
//
// The dialogs are shown by a TScriptDialogHost: a program with windows
// passes its own, headless programs pass none and every dialog answers
// mrNone with empty answers.
#pragma once

#include <memory>

#include "output/dialogs/ScriptDialogHost.h"
#include "platform/script/Engine.h"

namespace rv {

class TNorvDialogScriptLibrary : public script::Library {
public:
  explicit TNorvDialogScriptLibrary(std::shared_ptr<TScriptDialogHost> host = nullptr);
  void Register(script::Engine& engine) override;

private:
  std::shared_ptr<TScriptDialogHost> host_;
};

}  // namespace rv
