/*
 * Carries out the window's product commands and serves as their host. The actions pass this object
 * to free functions, which call back into it for the active sheet, the rates, the products,
 * messages, dialogs and progress. Sheet and mode are asked from products_, the port from the
 * session and the products from the product tree at each call, so no copy here can go stale. Where
 * AskProducts, AskRates or AnswerErrors is set, it answers in place of the dialog. Requests coming
 * from a sheet are passed on in the same way, with this object as host.
 */
#include "client/client_widgets/WindowProductCommands.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/LogonMessages.h"
#include "client/MultipleProducts.h"
#include "client/ProductDefaults.h"
#include "client/ProductSelection.h"
#include "client/ProductSheetWork.h"
#include "client/RateUpdate.h"
#include "client/SelectProductsSetup.h"
#include "client/client_widgets/BriefcaseWindows.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgDecimalPrecision.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/DlgUpdateRates.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/data/RateDataGrid.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/treemodel/FindTreeModel.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"

namespace rv {

// The base class gets functions instead of a sheet pointer, since the active sheet and the mode
// can change while this object lives. Both capture products by reference, so the binding has to
// outlive this object.
TWindowProductCommands::TWindowProductCommands(TClientMainWindow& window, TSheetProductBinding& products,
                                               TRVUserDef& user, std::function<TRVForm*()> master)
    : TSheetBulkFrame(window.Session().Port, [&products] { return products.ActiveSheet(); },
                      [&products] { return products.MasterMode(); }),
      window_(window),
      products_(products),
      user_(user),
      master_(std::move(master)) {}

TWindowProductCommands::~TWindowProductCommands() = default;

// ---- the actions ------------------------------------------------------------------

void TWindowProductCommands::UpdateRates() { UpdateLoadsAndRates(*this); }
void TWindowProductCommands::CreateMultiple(bool fromBatch) { CreateModifyMultiple(*this, fromBatch); }
void TWindowProductCommands::ReviewMultiple() { ReviewMultipleProducts(*this); }
void TWindowProductCommands::DecimalPrecision() { SetDecimalPrecision(*this); }
void TWindowProductCommands::DecimalPrecisionMultiple() { SetDecimalPrecisionMultiple(*this); }

void TWindowProductCommands::Notes() {
  TRVForm* sheet = ActiveSheet();
  if (!sheet || !sheet->Enabled()) return;
  TFrmFindResults& bar = window_.SideBar();
  // Without notes the command starts a new entry instead of bringing an empty page forward.
  if (bar.Notes().empty()) return bar.AddUserEntry();
  if (!bar.PageShown(TFrmFindResults::pgNotes) || bar.Unpinned()) return;
  if (auto* memo = bar.findChild<QPlainTextEdit*>()) memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QTabWidget* pages = bar.Pages();
  // The page is found by its tab caption, so renaming that tab in the side bar would silently stop
  // the switch.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == "Notes") pages->setCurrentIndex(i);
  // Best effort: the pointer lands on the bar so that it stays open.
  QPoint target;
  if (bar.PointerTarget(target)) QCursor::setPos(target);
}

void TWindowProductCommands::NoProductShown() {
  TRVForm* sheet = ActiveSheet();
  // Master mode and a sheet without rate rows have no first rates to ask for, so both leave before
  // anything is fetched.
  if (!sheet || MasterMode() || sheet->RateGrid().RowCount() == 0) return;
  TRVRateDataGrid rates;
  FetchSheetRates(*this, *sheet, rates);
  // The check takes the whole shown product list, not just the selected product, together with the
  // rates just fetched for this sheet.
  if (SheetNeedsFirstRates(CurrentProducts(), rates)) UpdateRates();
}

void TWindowProductCommands::ReviewLoaded(const TRVProduct& product, bool sameProduct) {
  TRVForm* sheet = ActiveSheet();
  if (!sheet) return;
  TRVRateDataGrid rates;
  FetchSheetRates(*this, *sheet, rates);
  // Review needs a product it may change, while the caller's is const. Whatever the review changes
  // in entry ends with this call and does not reach the caller's product.
  TRVProduct entry = product;
  Review(*sheet, entry, rates, sameProduct);
  if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
}

void TWindowProductCommands::Review(TRVForm& sheet, TRVProduct& product, TRVRateDataGrid& rates, bool sameProduct) {
  TReviewRequest request{product, sheet};
  // A null pointer tells the review that there is nothing to compare with: no master grid in
  // master mode, and no rates when the grid came back without rows.
  request.MasterGrid = MasterMode() ? nullptr : &products_.Work().MasterGrid;
  request.Rates = rates.RowCount() > 0 ? &rates : nullptr;
  request.SameProduct = sameProduct;
  request.MasterMode = MasterMode();
  request.MayEditSheet = !sheet.ReadOnly();
  request.ProductText = SelectedText();
  ReviewCurrentProduct(*this, request);
}

// ---- the commands' host -----------------------------------------------------------

int TWindowProductCommands::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

bool TWindowProductCommands::ReviewListShows(const TRVProduct& product) {
  TFrmFindResults& bar = window_.SideBar();
  // The tree may still hold a list while its page is hidden, so the page is checked first and such
  // a list does not count.
  if (!bar.PageShown(TFrmFindResults::pgReview)) return false;
  return bar.ReviewTree()->Model().ShownList.Find(product.ModelNumber, product.DashCode) != nullptr;
}

void TWindowProductCommands::SetGroupEnabled(const std::string& group, bool on) {
  window_.Actions().Groups().SetGroupEnabled(group, on);
}

bool TWindowProductCommands::MasterUpdateEnabled() {
  QAction* action = window_.Actions().Action(TClientAction::UpdateMasterCurrent);
  return action && action->isEnabled();
}

TRVClientPort& TWindowProductCommands::Port() { return window_.Session().Port; }
void TWindowProductCommands::FetchRates(TRVRateDataGrid& rates) { Port().RetrieveRates(rates); }
void TWindowProductCommands::SaveRates(TRVRateDataGrid& rates) { Port().SetRates(rates); }
TRVForm* TWindowProductCommands::ActiveSheet() { return products_.ActiveSheet(); }
bool TWindowProductCommands::MasterMode() { return products_.MasterMode(); }
void TWindowProductCommands::LogEvent(const std::string& line) { window_.Session().EventLog.Add(line, lkEvent); }

void TWindowProductCommands::RefreshProductLists() {
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // The shared pointer keeps the selected product readable while the lists are fetched anew. Its
  // model number and dash code then tell UpdateTree what to select again; with no selection both
  // are passed empty.
  const std::shared_ptr<TRVProduct> selected = tree.GetSelectedProduct();
  products_.FetchProductLists(MasterMode());
  tree.UpdateTree(selected ? selected->ModelNumber : "", selected ? selected->DashCode : "");
}

std::vector<TRVProduct> TWindowProductCommands::CurrentProducts() {
  std::vector<TRVProduct> products;
  // Products are copied by value, so callers can change or keep them without touching the tree's
  // own entries.
  for (const auto& product : window_.ProductTree().Model().ShownList.Snapshot()) products.push_back(*product);
  return products;
}

bool TWindowProductCommands::SelectedProduct(TRVProduct& product) {
  const std::shared_ptr<TRVProduct> selected = window_.ProductTree().Model().GetSelectedProduct();
  if (!selected) return false;
  product = *selected;
  return true;
}

std::string TWindowProductCommands::SelectedText() {
  TRVProduct product;
  if (!SelectedProduct(product)) return {};
  // A product without a name yields the label alone, which avoids a trailing " - ".
  return product.ProductName.empty() ? ProductLabel(product) : ProductLabel(product) + " - " + product.ProductName;
}

bool TWindowProductCommands::SelectProducts(int purpose, bool fromBatch, const std::string& defaultText,
                                            std::vector<TRVProduct>& chosen) {
  TWindowProductSelection setupHost(window_, products_, master_);
  TSelectSetup setup;
  PrepareSelectProducts(setupHost, purpose, fromBatch, setup);
  if (!setup.Available) return false;
  bool ok = false;
  // Either way the answer is read from setup.Products afterwards, so a replacement has to leave
  // its choice in that list, as the dialog does.
  if (AskProducts) {
    ok = AskProducts(purpose, setup.Products);
  } else {
    TDlgSelectProducts dialog(&window_);
    dialog.SetPrompts(&window_.Prompts());
    dialog.Prepare(setup.Products, purpose, false, setup.Current.ModelNumber.empty() ? nullptr : &setup.Current,
                   defaultText);
    ok = dialog.exec() == QDialog::Accepted;
  }
  if (!ok) return false;
  chosen.clear();
  // Nothing is filtered here: chosen receives all products of the list, and a caller that wants
  // the checked ones has to look at Checked. After a cancel chosen keeps its former content.
  for (const auto& product : setup.Products.Snapshot()) chosen.push_back(*product);
  return true;
}

TRatesAnswer TWindowProductCommands::RunRatesDialog(TRatesDialogData& data) {
  if (AskRates) return AskRates(data);
  TDlgUpdateRates dialog(&window_);
  dialog.Ask = [this](const TClientMessage& message) { return ShowMessage(message); };
  dialog.SetData(data);
  // Override cursors stack in Qt. The arrow covers a wait cursor set by a running command, and the
  // restore removes just the arrow, so the wait cursor returns after the dialog.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  dialog.exec();
  QApplication::restoreOverrideCursor();
  // The data is taken back however the dialog was closed; the returned answer tells the caller
  // what to do with it.
  data = dialog.Data();
  return dialog.Answer();
}

bool TWindowProductCommands::AskDecimals(int& floatPlaces, int& currencyPlaces) {
  TDlgDecimalPrecision dialog(&window_);
  dialog.UpDownDecimals()->setValue(floatPlaces);
  dialog.UpDownDecimalsCurrency()->setValue(currencyPlaces);
  // Both values are written after OK alone, so a cancel leaves the caller's numbers as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  floatPlaces = dialog.UpDownDecimals()->value();
  currencyPlaces = dialog.UpDownDecimalsCurrency()->value();
  return true;
}

void TWindowProductCommands::ReviewShownProduct(TRVRateDataGrid& rates) {
  TRVForm* sheet = ActiveSheet();
  TRVProduct product;
  if (sheet && SelectedProduct(product)) Review(*sheet, product, rates, true);
}

void TWindowProductCommands::ReloadShownProduct() { window_.ProductTree().Model().DoSelectProduct(true); }
bool TWindowProductCommands::AllowMultiItemEdit() { return user_.AllowMultiItemEdit; }

bool TWindowProductCommands::ShowReviewList(const std::vector<TRVProduct>& reviewed) {
  std::vector<TRVProduct> flagged;
  for (const TRVProduct& product : reviewed)
    if (product.Checked && product.ReviewState != 0) flagged.push_back(product);
  // A product is flagged when it is checked and its ReviewState is not 0. Of three products, one
  // unchecked and one with state 0, just the third is listed. With none flagged the side bar keeps
  // its present list.
  if (flagged.empty()) return false;
  TFrmFindResults& bar = window_.SideBar();
  bar.SetReviewProducts(flagged, 4);  // a review alone: no output continues
  bar.UpdatePages();
  return bar.PageShown(TFrmFindResults::pgReview);
}

bool TWindowProductCommands::RetailSpecific() { return RVVersionInfo().VersionType == vtRetailSpecific; }

// ---- the bulk frame on the active sheet ----------------------------------------------

void TWindowProductCommands::SetBusyCursor(bool busy) {
  // busy_ counts the cursors set here, so calls may nest: after two calls with true and one with
  // false it is 1 and the wait cursor stays. A surplus false does nothing, and so cannot remove an
  // override cursor set elsewhere.
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

void TWindowProductCommands::BeginProgress(const std::string& caption) {
  // Each progress call makes a short-lived TWindowExitHost, so nothing stored in that object
  // carries over from the beginning of the progress to its end.
  TWindowExitHost(window_, {}).BeginProgress(caption);
}
void TWindowProductCommands::Progress(int position, int max, int, const std::string& text) {
  // The order differs between the two interfaces: here the text comes first, and the state is
  // dropped.
  TWindowExitHost(window_, {}).Progress(text, position, max);
}
// The window's flag says whether to continue, so it is negated for the frame, which asks about an
// abort.
bool TWindowProductCommands::Aborted() { return !TWindowExitHost(window_, {}).ContinueFlag(); }
void TWindowProductCommands::EndProgress() { TWindowExitHost(window_, {}).EndProgress(); }
void TWindowProductCommands::PostCurrentProduct() { products_.PostEdits(false); }

void TWindowProductCommands::ShowError(const std::string& caption, const std::string& text) {
  ShowMessage({logon::mkError, caption, text, {"OK"}});
}

void TWindowProductCommands::ShowErrors(const std::string& caption, const std::string& instructions,
                                        const std::vector<std::string>& labels,
                                        const std::vector<std::string>& messages) {
  if (AnswerErrors) return AnswerErrors(caption, instructions, labels, messages);
  TWindowExitHost(window_, {}).ShowErrors(caption, instructions, labels, messages);
}

// ---- the sheet's requests ------------------------------------------------------------

bool TWindowProductCommands::DoGetRates(TRVForm& sheet, TRVRateDataGrid& rates, TRVRateDataGrid& masterRates,
                                        bool quiet) {
  // The requesting sheet is passed on explicitly, so the work is done for that sheet rather than
  // for whichever one ActiveSheet would return.
  return GetRatesForNewProduct(*this, sheet, rates, masterRates, quiet);
}

void TWindowProductCommands::DoApplyDefaultToSelected(TRVForm& sheet, const std::string& dataName, int position,
                                                      const std::string& value, const std::string& displayValue) {
  ApplyDefaultToSelected(*this, sheet, dataName, position, value, displayValue);
}

}  // namespace rv
