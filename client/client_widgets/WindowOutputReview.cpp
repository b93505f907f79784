// TWindowOutput's side of the side bar's review list: the products chosen
// for an output go into the review tree, whose handler reviews them; the
// worker then writes exactly that list, at once when nothing needs review,
// else when the side bar's "Continue Output" says so.
#include <QTabWidget>

#include "client/ReviewList.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgExportProducts.h"
#include "client/client_widgets/DlgPrintProducts.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowOutput.h"
#include "core/datawidgets/ProductTree.h"

namespace rv {

namespace {

constexpr int kPurposePrint = 0;

}  // namespace

bool TWindowOutput::ChooseProducts(int purpose, bool forBuyer, TProductKeys& chosen) {
  TSelectSetup setup;
  if (!selection_.Prepare(purpose, setup, forBuyer)) return false;
  TDlgSelectProducts dialog(&window_);
  dialog.SetPrompts(&window_.Prompts());
  dialog.Prepare(setup.Products, purpose, false, setup.Current.ModelNumber.empty() ? nullptr : &setup.Current);
  const bool accepted = RunSelectDialog ? RunSelectDialog(dialog) : dialog.exec() == QDialog::Accepted;
  selection_.FillReview(purpose, setup.Products);
  if (!accepted) return false;
  if (selection_.ReviewShowing()) {
    ShowPendingReview();
    return false;
  }
  chosen = ReviewListKeys(selection_.ReviewProducts());
  return !chosen.empty();
}

// The output continues from the side bar: its review page comes forward,
// pinned at full width, with the review tree focused.
void TWindowOutput::ShowPendingReview() {
  TFrmFindResults& bar = window_.SideBar();
  bar.SetUnpinned(false);
  QWidget* page = bar.ReviewTree()->parentWidget();
  while (page != nullptr && bar.Pages()->indexOf(page) < 0) page = page->parentWidget();
  if (page != nullptr) bar.Pages()->setCurrentWidget(page);
  bar.ReviewTree()->setFocus(Qt::OtherFocusReason);
}

void TWindowOutput::ContinueOutput(int kind) {
  TRVForm* sheet = products_.ActiveSheet();
  const TProductKeys review = ReviewListKeys(selection_.ReviewProducts());
  if (sheet == nullptr || review.empty()) return;
  if (kind == kPurposePrint) {
    if (printDialog_) RunPrint(*sheet, *printDialog_, review);
    return;
  }
  if (exportDialog_ && exportDialog_->ExportKind == kind) RunExport(*sheet, *exportDialog_, review);
}

void TWindowOutput::ReselectProducts(int kind) {
  TProductKeys chosen;
  if (ChooseProducts(kind, window_.SideBar().OutputForBuyer, chosen)) ContinueOutput(kind);
}

}  // namespace rv
