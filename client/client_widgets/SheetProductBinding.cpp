#include "client/client_widgets/SheetProductBinding.h"

#include <QApplication>
#include <QPalette>

#include "client/ClientSession.h"
#include "client/DatabaseActivation.h"
#include "client/QuoteStatusView.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "core/data/Products.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"

namespace rv {

namespace {

QColor ColourOf(TStatusColour colour) {
  switch (colour) {
    case TStatusColour::Red:
      return Qt::red;
    case TStatusColour::Blue:
      return Qt::blue;
    case TStatusColour::Green:
      return QColor(0, 128, 0);
    default:
      return Qt::black;
  }
}

TClientMessage ProductDeletedMessage(const std::string& error) {
  return {1, "Network Product Deleted",
          "<Bfs9>The current product has been deleted<Bfs9>by another user on your network<><fs8>Any changes will be "
          "lost, and the product must be<fs8>created again before it may be accessed.<><Bfs8>Error: " +
              EscapeMarkupText(error),
          {"OK"}};
}

}  // namespace

TSheetProductBinding::TSheetProductBinding(TClientMainWindow& window, TRVUserDef& user,
                                           std::function<TRVForm*()> master)
    : window_(window), user_(user), master_(std::move(master)), work_(window.Session().Port) {
  window_.ProductTree().Model().OnSelectProduct = [this](std::shared_ptr<TRVProduct> product, bool forceReload) {
    SelectProduct(product, forceReload);
  };
}

int TSheetProductBinding::MasterRights() const {
  const TRVForm* master = master_();
  if (!master) return 0;
  return TDatabaseActivation::SheetRights(user_, window_.Session().Port.CurrentDatabase,
                                          RVVersionInfo().MasterSheetName);
}

bool TSheetProductBinding::MayEditShownSheet() const {
  return MayEditMaster(user_, window_.Session().Port.CurrentDatabase, MasterRights());
}

void TSheetProductBinding::PostEdits(bool newProduct) {
  TRVForm* sheet = master_();
  if (!sheet || !window_.SheetView() || !MayEditShownSheet()) return;
  const TProductSave save = work_.UpdateCurrentProduct(*sheet, true, newProduct, window_.Session().EventLog.UserName);
  if (save.Outcome == TProductSaveOutcome::Deleted) {
    AskClientMessage(window_.Prompts(), ProductDeletedMessage(save.ErrorText));
    return ClearSheet(*sheet);
  }
  if (save.Outcome == TProductSaveOutcome::Saved) ShowFormStatus(sheet);
}

void TSheetProductBinding::ClearSheet(TRVForm& sheet) {
  sheet.SetEnabled(false);
  sheet.GetLinks().ClearAllData();
  sheet.SetModified(false);
  if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
  ShowFormStatus(&sheet);
}

void TSheetProductBinding::SelectProduct(const std::shared_ptr<TRVProduct>& product, bool forceReload) {
  TRVForm* sheet = master_();
  if (!sheet) return;
  PostEdits(false);
  if (user_.Rights.IndexOfDatabase(window_.Session().Port.CurrentDatabase) < 0) return;
  if (!product) return ClearSheet(*sheet);
  const TFormProductInfo shown = sheet->GetProductInfo();
  bool sameProduct = false;
  if (!ProductNeedsLoad(*product, shown.ModelNumber, shown.DashCode, shown.LastRevised, forceReload, sameProduct))
    return;
  window_.SetBusy(true);
  try {
    work_.LoadProduct(*sheet, nullptr, product->ModelNumber, product->DashCode);
  } catch (...) {
    window_.SetBusy(false);
    throw;
  }
  window_.SetBusy(false);
  if (TRVFormView* view = window_.SheetView()) {
    view->SetEnabled(true);
    view->RefreshControls();
  }
  ShowFormStatus(sheet);
}

void TSheetProductBinding::ShowFormStatus(TRVForm* sheet, double statusDate) {
  auto* button = window_.StatusPanel()->findChild<TRVToolButton*>("RVToolBtnStatus");
  if (!sheet || !button) return;
  const TFormProductInfo info = sheet->GetProductInfo();
  const std::string date = StatusDateText(statusDate > 0 ? statusDate : info.LastRevised);
  const int rights = MayEditShownSheet() ? kSheetRightView | kSheetRightEdit : kSheetRightView;
  const TFormStatusView view = FormStatusView(sheet->Enabled(), info.Status[0], info.LastAuthor, date, rights,
                                              sheet->Locked());
  button->SetText(ToQString(view.Text));
  button->setToolTip(ToQString(view.SetStatusHint));
  if (view.Colour != TStatusColour::Unchanged) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ColourOf(view.Colour));
    palette.setColor(QPalette::WindowText, ColourOf(view.Colour));
    button->setPalette(palette);
  }
  if (view.Lock != TSheetLock::Keep) {
    sheet->SetLocked(view.Lock == TSheetLock::Lock);
    if (TRVFormView* shown = window_.SheetView()) shown->SetLocked(view.Lock == TSheetLock::Lock);
  }
  button->update();
}

}  // namespace rv
