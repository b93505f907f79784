/*
 * Binds the update commands to the window and supplies what the update logic asks of it. The
 * current product goes through UpdateCurrentFromMaster, which gets this object as its host; chosen
 * products go through the selection, a question and then RunBulkCommand with the shared bulk
 * frame. RetailerSheet is the gate for the second path: without a retailer sheet on screen it ends
 * before anything is logged or asked.
 */
#include "client/client_widgets/WindowMasterUpdate.h"

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowBulkFrame.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/codes/RequestCodes.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/treemodel/ProductTexts.h"
#include "core/widgets/MarkupText.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr int kPurposeMasterUpdate = 18;

}  // namespace

TWindowMasterUpdate::TWindowMasterUpdate(TClientMainWindow& window, TSheetProductBinding& products,
                                         TWindowProductSelection& selection, TWindowBulkFrame& frame)
    : window_(window), products_(products), selection_(selection), frame_(frame) {
  TClientActionMap& map = window_.Actions();
  // The handlers capture this, so the object must live for as long as the window can trigger the
  // actions. Two actions share one handler.
  map.Bind(TClientAction::UpdateFromMaster, [this] { UpdateCurrent(); });
  map.Bind(TClientAction::UpdateMasterCurrent, [this] { UpdateCurrent(); });
  map.Bind(TClientAction::UpdateMasterSelected, [this] { UpdateChosen(); });
}

void TWindowMasterUpdate::UpdateCurrent() {
  // Releases the toolbar button first, so it does not stay down whatever the update does next.
  if (TRVToolButton* button = window_.Actions().ToolButton("RVToolBtnUpdateMaster")) button->SetPressed(false);
  UpdateCurrentFromMaster(*this);
}

void TWindowMasterUpdate::UpdateChosen() {
  TRVForm* sheet = RetailerSheet();
  if (!sheet) return;
  LogEvent("Update selected from Master");
  std::vector<TRVProduct> chosen;
  if (!ChooseForBulk(selection_, kPurposeMasterUpdate, chosen)) return;
  // Answer 0 is the one that goes on; any other leaves the products untouched.
  if (ShowMessage(UpdateSelectedQuestion()) != 0) return;
  TMasterUpdateSetup setup;
  setup.Sheet = sheet;
  // Fills both grids in one request, the master rows and the retailer's. The sheet is captured as
  // a pointer, so the retailer sheet must stay open until the bulk command is done.
  setup.Fetch = [this, sheet](TRVProductDataGrid& master, TRVProductDataGrid& retail) {
    window_.Session().Port.RetrieveRetailProducts(sheet->QuoteInfo().MainTable, master, retail,
                                                  sheet->NeedPotentialAssortments());
  };
  RunBulkCommand(frame_, MasterUpdateBulkCommand(setup), chosen);
}

void TWindowMasterUpdate::LogEvent(const std::string& line) { window_.Session().EventLog.Add(line, lkEvent); }

TRVForm* TWindowMasterUpdate::RetailerSheet() {
  // Null in master mode even when a retailer sheet is still loaded, and null while the window has
  // no sheet view.
  return products_.MasterMode() || !window_.SheetView() ? nullptr : products_.RetailerSheet();
}

std::string TWindowMasterUpdate::NodeText() {
  const std::shared_ptr<TRVProduct> selected = window_.ProductTree().Model().GetSelectedProduct();
  // Escaped because the text goes into markup, where a "<" in a product name would be read as a
  // tag. No selected product gives an empty text.
  return selected ? EscapeMarkupText(ProductNodeText(*selected)) : std::string();
}

int TWindowMasterUpdate::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

void TWindowMasterUpdate::PostCurrentProduct() { products_.PostEdits(false); }
void TWindowMasterUpdate::SetBusy(bool busy) { window_.SetBusy(busy); }

TRVProductDataGrid& TWindowMasterUpdate::MasterRow(const std::string& modelNumber, const std::string& dashCode,
                                                   bool potentialAssortments) {
  // Both sheets are passed, the master one by reference, so a master sheet must be loaded before
  // this is called.
  return products_.Work().GetProductGrid(*products_.MasterSheet(), products_.RetailerSheet(), true, modelNumber,
                                         dashCode, true, potentialAssortments);
}

void TWindowMasterUpdate::ReloadCurrentProduct() { window_.ProductTree().Model().DoSelectProduct(true); }

}  // namespace rv
