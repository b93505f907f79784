/*
 * Connects the window's view actions to the product tree, the retailer tree and the sheets on
 * screen. The checked state of the actions is the source of truth: handlers read it back and pass
 * it to the tree models, which then rebuild. A second strand keeps the list of recently viewed
 * sheets, mirrors it in the View menu and copies its file names into the window's options after
 * each correction. The master sheet comes from a callback that may return null, so it is asked for
 * anew whenever it is needed.
 */
#include "client/client_widgets/ProductListCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgChecklist.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/TreeCombo.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"

namespace rv {

namespace {

using A = TClientAction;

// Matches either the file name or the caption, ignoring case, so the master entry is recognised
// even when just one of the two fits.
bool IsMasterEntry(const TRVQuoteInfo& sheet, const std::string& masterText) {
  return SameText(sheet.FileName, RVVersionInfo().MasterSheetName) || SameText(sheet.GetCaption(), masterText);
}

}  // namespace

TProductListCommands::TProductListCommands(TClientMainWindow& window, TSheetProductBinding& products,
                                           std::function<TRVForm*()> master)
    : window_(window), products_(products), master_(std::move(master)) {}

void TProductListCommands::LogEvent(const std::string& text) { window_.Session().EventLog.Add(text, lkEvent); }

void TProductListCommands::Bind() {
  TClientActionMap& map = window_.Actions();
  for (TClientAction action : ProductListActions())
    map.Bind(action, [this, action, &map] {
      LogEvent(ProductListEventLine(action));
      // Checked before filtering, because FilterProducts builds the option word from the checked
      // actions and would otherwise still see the previous choice.
      map.Action(action)->setChecked(true);
      FilterProducts();
    });
  map.Bind(A::SortProductList, [this] { SortProductList(); });
  map.Bind(A::ShowInactiveProducts, [this] { ShowInactiveProducts(); });
  map.Bind(A::ShowPictures, [this] { ShowPictures(); });
  map.Bind(A::MasterSheet, [this] { MasterSheet(); });
  map.Bind(A::QuoteSheet, [this] { QuoteSheet(); });
  map.BindViewLastSheet([this](int tag) { ViewLastSheet(tag); });
  map.Bind(A::SetRetailersDisplayed, [this] { SetRetailersDisplayed(); });
  map.Bind(A::SheetNameToClipboard, [this] { SheetNameToClipboard(); });
  map.Bind(A::ZoomIn, [this] { ZoomIn(); });
}

// Closes the combo's open list first, then collects the option word by asking for each action's
// checked state, and rebuilds the tree with it.
void TProductListCommands::FilterProducts() {
  window_.Session().EventLog.Add("Client Filter Products", lkProcess);
  TClientActionMap& map = window_.Actions();
  if (TRVProductCombo* combo = map.ProductCombo()) combo->CloseUp();
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  tree.Arrangement = ProductOptionWord([&map](TClientAction action) { return map.Action(action)->isChecked(); });
  tree.UpdateTree("", "");
}

void TProductListCommands::GroupByBatch(bool on) {
  window_.Actions().Action(on ? A::ProductGroupBatch : A::ProductGroupNone)->setChecked(true);
  FilterProducts();
}

void TProductListCommands::SortProductList() {
  LogEvent("Sort Product List");
  TClientActionMap& map = window_.Actions();
  QMenu* menu = map.Popup("PopupProductOptions");
  QWidget* combo = map.ProductCombo();
  // QMenu::popup returns at once, so the lists below are refreshed while the menu is still open.
  if (menu && combo) menu->popup(combo->mapToGlobal(QPoint(10, 5)));
  // Without a session there is nothing to refresh.
  if (!window_.Session().Port.LoggedOn()) return;
  products_.FetchProductLists(products_.MasterMode());
  window_.ProductTree().Model().UpdateTree("", "");
}

void TProductListCommands::ShowInactiveProducts() {
  const bool on = window_.Actions().Action(A::ShowInactiveProducts)->isChecked();
  window_.ProductTree().Model().SetShowInactiveProducts(on);
  TRVFindTreeModel& found = window_.SideBar().FindTree()->Model();
  // The find results keep their own flag and are rebuilt only when it differs, which spares a
  // rebuild when the setting is unchanged.
  if (found.showInactiveProducts != on) {
    found.showInactiveProducts = on;
    found.UpdateTree("", "");
  }
}

void TProductListCommands::ShowPictures() {
  const bool on = window_.Actions().Action(A::ShowPictures)->isChecked();
  // Either sheet may be null. Both are set, not just the active one, so switching sheets later
  // shows the same picture setting.
  for (TRVForm* sheet : {master_(), products_.RetailerSheet()})
    if (sheet) sheet->SetShowPictures(on);
  if (TRVFormView* view = window_.SheetView()) view->SetShowPictures(on);
  window_.Session().Port.ShowPictures = on;
  TRVForm* active = products_.ActiveSheet();
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // Switching pictures on selects the current product again, but only if the active sheet has
  // pictures; switching them off needs no such step.
  if (on && active && active->PicturesPresent() && tree.GetSelectedProduct()) tree.DoSelectProduct(true);
}

void TProductListCommands::MasterSheet() {
  LogEvent("Activate Master Sheet");
  window_.RetailerTree().Model().SelectFirst();
}

void TProductListCommands::QuoteSheet() {
  LogEvent("Activate Last Quote Sheet");
  window_.RetailerTree().Model().SelectLastQuote();
}

void TProductListCommands::ViewLastSheet(int tag) {
  LogEvent("View Last Sheet");
  QAction* action = window_.Actions().Action(ViewLastSheetAction(tag));
  // Tags count from 1. With two recent sheets, tag 3 fails the count test, and the call only
  // rebuilds the menu entries.
  if (action->text().isEmpty() || recent_.Count() < tag || tag <= 0) return CorrectViewLastActions(nullptr, false);
  // A copy, not a reference: ShowSheetNotFound passes it to Correct, which changes the list it
  // came from.
  const TRecentSheet sheet = recent_.Items()[static_cast<std::size_t>(tag - 1)];
  if (!window_.RetailerTree().Model().SelectSheet(sheet.FileName)) ShowSheetNotFound(sheet);
}

void TProductListCommands::ShowSheetNotFound(const TRecentSheet& sheet) {
  AskClientMessage(window_.Prompts(), SheetNotFoundMessage(sheet.Caption));
  recent_.Correct(sheet, true);
  CorrectViewLastActions(nullptr, false);
}

void TProductListCommands::CorrectViewLastActions(const TRVQuoteInfo* sheet, bool remove) {
  window_.Session().EventLog.Add("Client Correct View Last Actions", lkProcess);
  TClientActionMap& map = window_.Actions();
  // A window without the ViewLastSheets group leaves the list as it is; the menu pass below runs
  // either way.
  if (sheet && map.Groups().IndexOfGroup("ViewLastSheets") >= 0)
    recent_.Correct({sheet->FileName, sheet->GetCaption()}, remove);
  int counter = 0;
  for (QAction* top : window_.menuBar()->actions()) {
    // The ampersand marks the shortcut letter, so "&View" must lose it before the comparison.
    if (!top->menu() || top->text().remove('&') != "View") continue;
    for (QAction* item : top->menu()->actions()) {
      // An action without a number in its data yields 0 and is skipped below, together with items
      // of other names.
      const int tag = item->data().toInt();
      if (!item->objectName().contains("actViewLastSheet") || tag <= 0) continue;
      ++counter;
      const std::string caption = recent_.EntryCaption(tag);
      item->setText(ToQString(caption));
      // An entry beyond the end of the list gets an empty caption, which both disables and hides
      // it.
      item->setEnabled(!caption.empty());
      item->setVisible(!caption.empty());
    }
  }
  map.UpdateSeparators();
  // The list is trimmed by the number of entries the menu really has, and stored only after that,
  // so the options receive the trimmed names.
  recent_.Trim(counter);
  StoreRecent();
}

void TProductListCommands::StoreRecent() { window_.MutableOptions().RecentSheets = recent_.FileNames(); }

void TProductListCommands::LoadRecentSheets() {
  std::vector<const TRVQuoteInfo*> sheets;
  const TRVQuoteInfoList& list = window_.RetailerTree().Model().QuoteInfoList;
  for (int i = 0; i < list.Count(); ++i) sheets.push_back(&list.GetItem(i));
  std::vector<std::string> names;
  // Without an options file the names stay empty, and the menu is still brought into line.
  if (TMemIniFile* file = window_.OptionFiles().OptionsFile()) names = ReadRecentSheets(*file);
  recent_.Assign(names, sheets);
  CorrectViewLastActions(nullptr, false);
}

// Builds three lists with the same index: the sheets, their captions and their checks. The master
// entry is left out of all three, so it can't be hidden here. Nothing is changed until the answer
// is accepted.
void TProductListCommands::SetRetailersDisplayed() {
  LogEvent("Set Retailers Displayed");
  TRVRetailerTreeModel& tree = window_.RetailerTree().Model();
  std::vector<TRetailerShown> choices;
  std::vector<std::string> captions;
  std::vector<bool> checks;
  for (int i = 0; i < tree.QuoteInfoList.Count(); ++i) {
    TRVQuoteInfo& sheet = tree.QuoteInfoList.GetItem(i);
    if (IsMasterEntry(sheet, tree.MasterMatchText)) continue;
    choices.push_back({&sheet, sheet.Visible});
    captions.push_back(sheet.GetCaption());
    checks.push_back(sheet.Visible);
  }
  if (TRVRetailerCombo* combo = window_.Actions().RetailerCombo()) combo->CloseUp();
  bool accepted = false;
  if (AskRetailers) {
    accepted = AskRetailers(captions, checks);
  } else {
    TDlgChecklist dialog(&window_);
    dialog.Mode = cmRetailers;
    dialog.SetItems(captions);
    for (std::size_t i = 0; i < checks.size(); ++i) dialog.SetChecked(static_cast<int>(i), checks[i]);
    accepted = dialog.exec() == QDialog::Accepted;
    checks = dialog.Checked();
  }
  if (!accepted) return;
  window_.SetBusy(true);
  try {
    // The callback may hand back a vector of another length, so the loop stops at the shorter one
    // and the remaining sheets keep their visibility.
    for (std::size_t i = 0; i < choices.size() && i < checks.size(); ++i) choices[i].Visible = checks[i];
    ApplyRetailersDisplayed(choices, window_.OptionFiles().SheetsFile());
    tree.Rebuild();
  } catch (...) {
    // The busy state is lifted on failure too, before the exception goes on to the caller.
    window_.SetBusy(false);
    throw;
  }
  window_.SetBusy(false);
}

void TProductListCommands::SheetNameToClipboard() {
  if (TRVForm* sheet = products_.ActiveSheet()) QApplication::clipboard()->setText(ToQString(sheet->QuoteInfo().GetCaption()));
}

void TProductListCommands::ZoomIn() {
  TRVForm* master = master_();
  if (!master) return;
  // Each call adds a quarter to the present zoom, for example 1.0 to 1.25 and then 1.5. The view
  // follows only while the master sheet is the one shown.
  const double zoom = master->Zoom() + 0.25;
  master->SetZoom(zoom);
  if (products_.MasterMode())
    if (TRVFormView* view = window_.SheetView()) view->SetZoom(zoom);
}

}  // namespace rv
