/*
 * Carries the side bar's requests to the main window and keeps no state except the window
 * reference and an optional batch callback. Construction registers the object on the window's side
 * bar and destruction clears that registration, so the window must outlive it. Each request looks
 * up the sheet view, tree or actions afresh, and several do nothing when the widget they need is
 * absent.
 */
#include "client/client_widgets/MainWindowSideBar.h"

#include <QAction>
#include <QApplication>

#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/TreeCombo.h"
#include "core/datawidgets/ToolButton.h"
#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"

namespace rv {

TMainWindowSideBarHost::TMainWindowSideBarHost(TClientMainWindow& window) : window_(window) {
  window_.SideBar().SetHost(this);
}

TMainWindowSideBarHost::~TMainWindowSideBarHost() { window_.SideBar().SetHost(nullptr); }

void TMainWindowSideBarHost::SelectProduct(const TRVProduct& product) {
  window_.ProductTree().Model().SelectProduct(product.ModelNumber, product.DashCode, false);
}

// The entry's page comes forward first (a page makes its controls' views
// when it first shows), then the entry's control gets the focus; an entry
// whose control has no view, or is no longer missing, focuses its page.
void TMainWindowSideBarHost::FocusSheetField(const std::string& pageCaption, const std::string& fieldCaption) {
  // A null view or an unknown page caption ends the call with focus and current page unchanged.
  TRVFormView* view = window_.SheetView();
  if (!view) return;
  const QString caption = ToQString(pageCaption);
  int index = -1;
  for (int i = 0; i < view->count() && index < 0; ++i)
    if (view->tabText(i).compare(caption, Qt::CaseInsensitive) == 0) index = i;
  if (index < 0) return;
  view->setCurrentIndex(index);
  // Missing entries are matched on page and field joined by a bar: page "Sizes" with field "Width"
  // looks for "Sizes|Width".
  const std::string entry = pageCaption + "|" + fieldCaption;
  for (const TRVForm::TMissingEntry& missing : view->Form().MissingEntries()) {
    if (!missing.Control || !SameText(missing.Text, entry)) continue;
    if (QWidget* control = view->ViewOf(*missing.Control)) {
      control->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  if (QWidget* page = view->widget(index)) page->setFocus(Qt::OtherFocusReason);
}

// Both results are global screen y values, and they are written only when true is returned. A
// toolbar whose top is at 100 and whose height is 40 gives a bottom of 140.
bool TMainWindowSideBarHost::PointerBand(int& toolbarBottom, int& statusButtonY) {
  const QWidget* toolbar = window_.Actions().ToolbarPanel();
  const auto* status = window_.findChild<TRVToolButton*>("RVToolBtnStatus");
  if (!toolbar || !status || !toolbar->isVisible() || !status->isVisible()) return false;
  toolbarBottom = toolbar->mapToGlobal(QPoint(0, toolbar->height())).y();
  statusButtonY = status->mapToGlobal(QPoint(0, 0)).y();
  return true;
}

QWidget* TMainWindowSideBarHost::SheetFocusControl() {
  TRVFormView* view = window_.SheetView();
  if (!view || !view->isVisible() || !view->isEnabled()) return nullptr;
  QWidget* focused = QApplication::focusWidget();
  // Focus outside the sheet falls back to the view itself, so null means only that the sheet is
  // missing, hidden or disabled.
  return focused && view->isAncestorOf(focused) ? focused : view;
}

void TMainWindowSideBarHost::RefreshProductLists() {
  // An item view paints on its viewport, so the repaint is requested there; the model is not
  // reloaded.
  window_.ProductTree().viewport()->update();
  if (QWidget* combo = window_.Actions().ProductCombo()) combo->update();
}

void TMainWindowSideBarHost::CreateBatchFromFind() {
  if (CreateBatchFromFindResults) return CreateBatchFromFindResults();
  window_.Actions().Action(TClientAction::BatchCreate)->trigger();
}

void TMainWindowSideBarHost::AddFindToBatch() {
  window_.Actions().Action(TClientAction::AddBatchFromFind)->trigger();
}

}  // namespace rv
