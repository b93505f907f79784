/*
 * Connects the quote status actions and the status pop-up to the shared status commands, and
 * serves as the host those commands call back for the sheet, the rights, the questions and the
 * server's time. A single change goes from a menu item to a free function that takes this object
 * as its TProductStatusHost. The bulk change instead takes its products from the selection, asks
 * for one status and hands a command to the bulk frame. The sheet on screen is asked from the
 * product binding at each use and is not kept here, so a change of sheet needs no update of this
 * object.
 */
#include "client/client_widgets/WindowStatusCommands.h"

#include <QMenu>

#include "client/ClientSession.h"
#include "client/QuoteStatusView.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgSetStatus.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowBulkFrame.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/data/RateDataGrid.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/treemodel/ProductTexts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr int kPurposeSetStatus = 8;

// The pop-up's item of a status, in its order.
QAction* PopupItem(QMenu& menu, std::uint8_t status) {
  // The items are told apart by caption alone, so a menu text must equal the status name exactly.
  // An item that differs is found by neither Bind nor PreparePopup, and callers skip the nullptr.
  const QString caption = ToQString(QuoteStatusName(status));
  for (QAction* action : menu.actions())
    if (action->text() == caption) return action;
  return nullptr;
}

}  // namespace

TWindowStatusCommands::TWindowStatusCommands(TClientMainWindow& window, TSheetProductBinding& products,
                                             TWindowProductSelection& selection, TWindowBulkFrame& frame)
    : window_(window), products_(products), selection_(selection), frame_(frame) {
  // The handlers bound here capture this object, and the menu's connections have the pop-up as
  // their context, so this object has to live as long as the menu can fire.
  Bind(window_.Actions());
}

void TWindowStatusCommands::Bind(TClientActionMap& map) {
  map.Bind(TClientAction::SetProductStatus, [this] {
    ReleaseStatusButtons();
    rv::SetProductStatus(*this);
  });
  map.Bind(TClientAction::SetProductStatusMultiple, [this] { SetStatusOfChosen(); });
  QMenu* popup = map.Popup("PopupProductStatus");
  // Without the pop-up the two actions above stay bound; just the menu part is left out.
  if (!popup) return;
  QObject::connect(popup, &QMenu::aboutToShow, popup, [this] { PreparePopup(); });
  const std::pair<std::uint8_t, bool (*)(TProductStatusHost&)> items[] = {
      {kStatusWorkInProgress, SetStatusWorkInProgress}, {kStatusLocked, SetStatusLocked}, {kStatusQuoted, SetStatusQuoted}};
  for (const auto& [status, command] : items)
    if (QAction* item = PopupItem(*popup, status)) {
      // Qt flips a checkable item's mark on a click, whether or not the command then changes the
      // status. PreparePopup sets the marks from the sheet again before the next showing.
      item->setCheckable(true);
      // The init capture copies the function pointer, so the handler does not depend on the loop's
      // binding after Bind returns.
      QObject::connect(item, &QAction::triggered, popup, [this, command = command] { command(*this); });
    }
}

void TWindowStatusCommands::Attach(TRVForm& sheet) {
  // Both event arguments are dropped: RequestUnlock gets the host alone and has to ask it for the
  // sheet on screen.
  sheet.Events.OnLockedControlClick = [this](TRVForm&, int) { RequestUnlock(*this); };
}

void TWindowStatusCommands::PreparePopup() {
  QMenu* popup = window_.Actions().Popup("PopupProductStatus");
  TRVForm* sheet = ActiveSheet();
  // With no sheet on screen the state is worked out from kStatusNone, and MayChangeStatus below
  // then disables the items.
  const TStatusMenuState state = StatusMenuState(MasterSheet(), sheet ? sheet->GetStatus() : kStatusNone);
  for (std::uint8_t status : {kStatusWorkInProgress, kStatusLocked, kStatusQuoted})
    if (QAction* item = PopupItem(*popup, status)) {
      item->setChecked(status == state.Checked);
      item->setEnabled(MayChangeStatus());
      if (status == kStatusQuoted) item->setVisible(state.QuotedVisible);
    }
  ReleaseStatusButtons();
}

void TWindowStatusCommands::ReleaseStatusButtons() {
  // The buttons are looked up by object name at each call, and a window without one of them is
  // passed over.
  for (const char* name : {"RVToolBtnStatus", "RVToolBtnSetStatus"})
    if (auto* button = window_.findChild<TRVToolButton*>(name)) {
      button->SetPressed(false);
      button->SetHot(false);
    }
}

void TWindowStatusCommands::SetStatusOfChosen() {
  LogEvent("Set Status Multiple Products");
  std::vector<TRVProduct> chosen;
  if (!ChooseForBulk(selection_, kPurposeSetStatus, chosen)) return;
  ReleaseStatusButtons();
  TRVForm* sheet = ActiveSheet();
  // The sheet on screen merely presets the dialog; the answer goes to the chosen products, which
  // need not include that sheet's.
  const std::uint8_t status = AskStatus(MasterSheet(), sheet ? sheet->GetStatus() : kStatusNone);
  if (status == kStatusNone) return;
  TStatusBulkSetup setup;
  // User and server time are read once here, so one run stamps its products with the same time.
  setup.Change = {.Status = status, .UserName = UserName(), .NowUtc = ServerTime()};
  setup.Fetch = [this](TRVProductDataGrid& keys) { frame_.FetchProducts(keys); };
  setup.OverrideLocks = [this](const std::vector<std::string>& labels) {
    std::vector<std::string> escaped;
    // The labels are product text going into a markup message, so they are escaped first. Just the
    // answer 0 overrides the locks.
    for (const std::string& label : labels) escaped.push_back(EscapeMarkupText(label));
    return ShowMessage(OverrideLocksQuestion(escaped)) == 0;
  };
  TBulkCommand command = StatusBulkCommand(setup);
  command.PostCurrentFirst = true;
  RunBulkCommand(frame_, command, chosen);
}

void TWindowStatusCommands::LogEvent(const std::string& line) { window_.Session().EventLog.Add(line, lkEvent); }
TRVForm* TWindowStatusCommands::ActiveSheet() { return window_.SheetView() ? products_.ActiveSheet() : nullptr; }
bool TWindowStatusCommands::MasterSheet() { return products_.MasterMode(); }
bool TWindowStatusCommands::MayChangeStatus() {
  TRVForm* sheet = ActiveSheet();
  // The order matters: the null check guards the call on the sheet.
  return sheet && sheet->Enabled() && products_.MayEditActive();
}

std::string TWindowStatusCommands::NodeText() {
  const std::shared_ptr<TRVProduct> selected = window_.ProductTree().Model().GetSelectedProduct();
  return selected ? EscapeMarkupText(ProductNodeText(*selected)) : std::string();
}

std::string TWindowStatusCommands::UserName() { return window_.Session().EventLog.UserName; }

int TWindowStatusCommands::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

std::uint8_t TWindowStatusCommands::AskStatus(bool master, std::uint8_t current) {
  if (OnAskStatus) return OnAskStatus(master, current);
  TDlgSetStatus dialog(&window_);
  dialog.HideQuoted = master;
  // Locked and Quoted are preset as they are; another status, kStatusNone among them, opens the
  // dialog on Work In Progress.
  dialog.Status = current == kStatusLocked || current == kStatusQuoted ? current : kStatusWorkInProgress;
  // A dismissed dialog gives kStatusNone, which SetStatusOfChosen takes as the end of the command.
  if (dialog.exec() != QDialog::Accepted) return kStatusNone;
  return static_cast<std::uint8_t>(dialog.Status);
}

double TWindowStatusCommands::ServerTime() { return window_.Session().Port.GetServerTime(); }

void TWindowStatusCommands::ShowFormStatus(TRVForm& sheet, double statusDate) {
  products_.ShowFormStatus(&sheet, statusDate);
}

void TWindowStatusCommands::ReviewProduct(TRVForm& sheet) {
  // The review compares the sheet's rates with the current ones.
  TRVRateDataGrid rates;
  rates.Assign(sheet.RateGrid());
  // A sheet without rates costs no request to the server; the review still runs, with the empty
  // grid.
  if (rates.RowCount() > 0) window_.Session().Port.RetrieveRates(rates);
  if (ReviewCurrentProduct) ReviewCurrentProduct(sheet, rates);
}

}  // namespace rv
