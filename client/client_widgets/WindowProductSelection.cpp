#include "client/client_widgets/WindowProductSelection.h"

#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "core/data/BatchFiles.h"
#include "core/datawidgets/ProductTree.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

TSelectSheetFacts SheetFacts(TRVForm* sheet) {
  TSelectSheetFacts facts;
  if (!sheet) return facts;
  facts.Caption = sheet->QuoteInfo().GetCaption();
  facts.MainTable = sheet->QuoteInfo().MainTable;
  const TRVControlLinkList& links = sheet->GetLinks();
  for (int i = 0; i < links.Count(); ++i) facts.Links.push_back(links.GetLinkList(i)->GetLink(0)->DataName());
  return facts;
}

TWindowProductSelection::TWindowProductSelection(TClientMainWindow& window, TSheetProductBinding& products)
    : window_(window), products_(products) {}

bool TWindowProductSelection::Select(int purpose, bool fromBatch, std::vector<TRVProduct>& chosen) {
  TSelectSetup setup;
  PrepareSelectProducts(*this, purpose, fromBatch, setup);
  if (!setup.Available) return false;
  if (!(AskProducts ? AskProducts(setup) : AskWithDialog(setup))) return false;
  chosen.clear();
  for (const auto& product : setup.Products.Snapshot()) chosen.push_back(*product);
  return true;
}

bool TWindowProductSelection::AskWithDialog(TSelectSetup& setup) {
  TDlgSelectProducts dialog(&window_);
  dialog.Prepare(setup.Products, setup.Purpose, false, setup.Current.ModelNumber.empty() ? nullptr : &setup.Current);
  return dialog.exec() == QDialog::Accepted;
}

void TWindowProductSelection::LogProcess(const std::string& line) {
  window_.Session().EventLog.Add(line, lkProcess);
}

void TWindowProductSelection::RefreshProductLists() {
  try {
    products_.FetchProductLists(TreeIsMaster());
    window_.ProductTree().Model().UpdateTree("", "");
  } catch (const std::exception& e) {
    // The lists shown still serve; the next fetch tries again.
    window_.Session().EventLog.Add(std::string("The product lists were not refreshed: ") + e.what(), lkError);
  }
}

const TRVProductList& TWindowProductSelection::CurrentProducts() { return window_.ProductTree().Model().ShownList; }

std::vector<TRVModelDash> TWindowProductSelection::BatchProducts() {
  const TRVModelDashList& batch = GlobalBatch().Products;
  std::vector<TRVModelDash> pairs;
  for (int i = 0; i < batch.Count(); ++i) pairs.push_back(batch.GetItem(i));
  return pairs;
}

std::string TWindowProductSelection::BatchOverrideValue(const TRVProduct& product, const std::string& field,
                                                        const std::string& defaultValue) {
  TRVProductDataGrid& overrides = GlobalBatch().MasterOverrides;
  const int row = overrides.FindProduct(product.ModelNumber, product.DashCode);
  const int col = overrides.IndexOfColumn("*", field);
  if (row < 0 || col < 0) return defaultValue;
  const std::string value = overrides.GetCell(col, row);
  return value == overrides.NullValue() ? defaultValue : value;
}

TSelectSheetFacts TWindowProductSelection::MasterSheet() {
  return SheetFacts(products_.MasterSheet());
}
TSelectSheetFacts TWindowProductSelection::ActiveSheet() { return SheetFacts(products_.ActiveSheet()); }
TSelectSheetFacts TWindowProductSelection::RetailerSheet() { return SheetFacts(products_.RetailerSheet()); }
bool TWindowProductSelection::TreeIsMaster() { return window_.ProductTree().Model().IsMasterTree; }

int TWindowProductSelection::RunQuery(const std::string& sql, TRVDataGrid& grid) {
  TRVClientPort& port = window_.Session().Port;
  return port.RunQuery(port.CurrentDatabase, sql, grid);
}

bool TWindowProductSelection::ReviewShowing() { return window_.SideBar().PageShown(TFrmFindResults::pgReview); }

std::vector<TRVProduct> TWindowProductSelection::ReviewProducts() {
  std::vector<TRVProduct> products;
  for (const auto& product : window_.SideBar().ReviewTree()->Model().FoundList.Snapshot()) products.push_back(*product);
  return products;
}

void TWindowProductSelection::CancelReview() { window_.SideBar().CancelReview(); }

TRVProduct TWindowProductSelection::SelectedProduct() {
  const std::shared_ptr<TRVProduct> selected = window_.ProductTree().Model().GetSelectedProduct();
  return selected ? *selected : TRVProduct();
}

void TWindowProductSelection::ShowWarning(const std::string& caption, const std::string& text) {
  AskClientMessage(window_.Prompts(), {1, caption, text, {"OK"}});
}

}  // namespace rv
