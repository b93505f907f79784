// The pop-up of an edit whose dialog model the edit holds (Dialog()): the
// dialog's view filled from it on opening and written back into it before
// the edit commits.  A view offers Load, Store, FocusTarget and
// OnCloseRequested.
#pragma once

#include "sheets/sheets_widgets/PopupHost.h"

namespace rv {

template <class TView, class TEdit>
class TDialogPopup : public IEditPopup {
public:
  TDialogPopup(TEdit& model, QWidget& edit) : model_(model), view_(new TView(&edit)) {
    view_->OnCloseRequested = [this] {
      if (OnCloseRequested) OnCloseRequested();
    };
  }

  QWidget* Prepare(const TRvcPopupRequest&) override {
    view_->Load(model_.Dialog());
    return view_;
  }

  void Show(QWidget& window) override {
    window.show();
    view_->FocusTarget()->setFocus(Qt::PopupFocusReason);
  }

  void ReadBack() override { view_->Store(model_.Dialog()); }

private:
  TEdit& model_;
  TView* view_;  // a child of the edit's view
};

}  // namespace rv
