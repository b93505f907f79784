/*
 * Collects the products a bulk command or an output may work on and lets the user tick them.
 * Prepare passes this object to PrepareSelectProducts as its host, so the set-up gets its facts by
 * calling back into the overrides below, which read the window's state at the time of the call.
 * Run copies the result into the caller's list and asks for the ticks; FillReview can then pass
 * the ticked products to the side bar. RefreshReview keeps that review in step with the product
 * tree.
 */
#include "client/client_widgets/WindowProductSelection.h"

#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "core/base/ValueScope.h"
#include "core/data/BatchFiles.h"
#include "core/datawidgets/ProductTree.h"
#include "engine/clientport/ClientPort.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

// master is kept as a function and called at each question, so a master sheet loaded or replaced
// later is still found. The window and the binding are held by reference and must outlive this
// object.
TWindowProductSelection::TWindowProductSelection(TClientMainWindow& window, TSheetProductBinding& products,
                                                 std::function<TRVForm*()> master)
    : window_(window), products_(products), master_(std::move(master)) {}

bool TWindowProductSelection::Prepare(int purpose, TSelectSetup& setup, bool outputForBuyer) {
  PrepareSelectProducts(*this, purpose, outputForBuyer, false, setup);
  return setup.Available;
}

// The list is left untouched when Prepare finds nothing. After a cancelled dialog it is already
// filled, so the return value decides whether its flags count, not its contents.
bool TWindowProductSelection::Run(int purpose, TRVProductList& list) {
  TSelectSetup setup;
  if (!Prepare(purpose, setup)) return false;
  list.Clear();
  // The set-up is local to this call, so the caller's list takes copies.
  for (const auto& product : setup.Products.Snapshot()) list.AddCopy(*product);
  list.SetSortOptions(setup.Products.SortOptions());
  if (Answer) return Answer(purpose, list);
  TDlgSelectProducts dialog(&window_);
  dialog.SetPrompts(&window_.Prompts());
  // An empty model number stands for no current product and reaches the dialog as nullptr.
  dialog.Prepare(list, purpose, false, setup.Current.ModelNumber.empty() ? nullptr : &setup.Current);
  return dialog.exec() == QDialog::Accepted;
}

// Purposes that are not reviewed leave the side bar as it is. Otherwise two lists are made: the
// ticked products of the dialog, and the whole current list, ticked or not, to check them against.
void TWindowProductSelection::FillReview(int purpose, const TRVProductList& dialogProducts) {
  if (!IsReviewedOutputPurpose(purpose)) return;
  std::vector<TRVProduct> checked, database;
  for (const auto& product : dialogProducts.Snapshot())
    if (product->Checked) checked.push_back(*product);
  for (const auto& product : CurrentProducts().Snapshot()) database.push_back(*product);
  window_.SideBar().SetReviewProducts(checked, purpose, &database);
}

void TWindowProductSelection::RefreshReview() {
  TFrmFindResults& bar = window_.SideBar();
  // Nothing is done for a hidden side bar or another page, nor for a call that arrives while a
  // refresh is already running.
  if (refreshingReview_ || bar.isHidden() || !bar.PageShown(TFrmFindResults::pgReview)) return;
  // Must be set before the tree is touched: updating it can lead back here, and the guard above
  // then ends the nested call.
  const TValueScope<bool> refreshing(refreshingReview_, true);
  TRVFindTreeModel& review = bar.ReviewTree()->Model();
  review.DatabaseList.Clear();
  for (const auto& product : CurrentProducts().Snapshot()) review.DatabaseList.AddCopy(*product);
  // Without a selection both strings are empty, so the tree is updated with no product named.
  const TRVProduct selected = SelectedProduct();
  review.UpdateTree(selected.ModelNumber, selected.DashCode);
  bar.UpdatePages();
}

void TWindowProductSelection::LogProcess(const std::string& line) {
  window_.Session().EventLog.Add(line, lkProcess);
}

// A failed fetch is logged and goes no further, so the caller carries on with the lists as they
// stand. The tree update is then skipped, as it comes after the fetch in the same try block.
void TWindowProductSelection::RefreshProductLists() {
  try {
    products_.FetchProductLists(products_.MasterMode());
    window_.ProductTree().Model().UpdateTree("", "");
  } catch (const std::exception& e) {
    window_.Session().EventLog.Add(std::string("The product lists cannot be refreshed: ") + e.what(), lkError);
  }
}

// This is the tree's live list, not a copy; the loops in this class go over its Snapshot.
const TRVProductList& TWindowProductSelection::CurrentProducts() { return window_.ProductTree().Model().ShownList; }

// An empty result means either no active batch or a batch without products; the caller cannot tell
// them apart.
std::vector<TRVModelDash> TWindowProductSelection::BatchProducts() {
  std::vector<TRVModelDash> pairs;
  const TRVBatch& batch = GlobalBatch();
  if (batch.BatchID.empty()) return pairs;  // no batch is active
  for (int i = 0; i < batch.Products.Count(); ++i) pairs.push_back(batch.Products.GetItem(i));
  return pairs;
}

std::string TWindowProductSelection::BatchOverrideValue(const TRVProduct&, const std::string&,
                                                        const std::string& defaultValue) {
  return defaultValue;  // only the create/modify purpose reads costs
}

// A null sheet gives empty facts, so the callers below need no check of their own.
TSelectSheetFacts TWindowProductSelection::FactsOf(TRVForm* sheet) const {
  TSelectSheetFacts facts;
  if (!sheet) return facts;
  facts.Caption = sheet->QuoteInfo().GetCaption();
  facts.MainTable = sheet->QuoteInfo().MainTable;
  const TRVControlLinkList& links = sheet->GetLinks();
  // Just the first link of each list is named, and empty lists are skipped because GetLink(0)
  // needs an entry. Lists of 2, 0 and 1 links give two names.
  for (int i = 0; i < links.Count(); ++i)
    if (links.GetLinkList(i)->Count() > 0) facts.Links.push_back(links.GetLinkList(i)->GetLink(0)->DataName());
  return facts;
}

TSelectSheetFacts TWindowProductSelection::MasterSheet() { return FactsOf(master_()); }
TSelectSheetFacts TWindowProductSelection::ActiveSheet() { return FactsOf(products_.ActiveSheet()); }
TSelectSheetFacts TWindowProductSelection::RetailerSheet() { return FactsOf(products_.RetailerSheet()); }
bool TWindowProductSelection::TreeIsMaster() { return window_.ProductTree().Model().IsMasterTree; }

int TWindowProductSelection::RunQuery(const std::string& sql, TRVDataGrid& grid) {
  TRVClientPort& port = window_.Session().Port;
  return port.RunQuery(port.CurrentDatabase, sql, grid);
}

bool TWindowProductSelection::ReviewShowing() {
  return window_.SideBar().PageShown(TFrmFindResults::pgReview);
}

std::vector<TRVProduct> TWindowProductSelection::ReviewProducts() {
  std::vector<TRVProduct> list;
  for (const auto& product : window_.SideBar().ReviewTree()->Model().FoundList.Snapshot()) list.push_back(*product);
  return list;
}

void TWindowProductSelection::CancelReview() { window_.SideBar().CancelReview(); }

void TWindowProductSelection::SetReviewForBuyer(bool forBuyer) { window_.SideBar().OutputForBuyer = forBuyer; }

// No selection gives a default product rather than an error; its empty ModelNumber is what Run and
// RefreshReview go by.
TRVProduct TWindowProductSelection::SelectedProduct() {
  const std::shared_ptr<TRVProduct> product = window_.ProductTree().Model().GetSelectedProduct();
  return product ? *product : TRVProduct();
}

void TWindowProductSelection::ShowWarning(const std::string& caption, const std::string& text) {
  AskClientMessage(window_.Prompts(), {1, caption, text, {"OK"}});
}

}  // namespace rv
