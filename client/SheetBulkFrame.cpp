/*
 * Carries out the data steps of a bulk command on whichever sheet is active when each step is
 * called: rows are fetched into a grid, loaded into the sheet one at a time, copied back out and
 * sent through the port.
 */
#include "client/SheetBulkFrame.h"

#include <cassert>

#include "engine/clientport/ClientPort.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

TSheetBulkFrame::TSheetBulkFrame(TRVClientPort& port, std::function<TRVForm*()> sheet, std::function<bool()> master)
    : port_(port), sheet_(std::move(sheet)), master_(std::move(master)) {}

void TSheetBulkFrame::SetLinkNotify(bool on) {
  if (TRVForm* sheet = sheet_()) on ? sheet->GetLinks().EnableNotify() : sheet->GetLinks().DisableNotify();
}

int TSheetBulkFrame::FetchProducts(TRVProductDataGrid& grid) {
  TRVForm* sheet = sheet_();
  assert(sheet && "a bulk command runs on a sheet");
  return port_.RetrieveMultipleProducts(master_(), sheet->QuoteInfo().MainTable, grid, sheet->NeedPotentialAssortments());
}

// Needs an active sheet, as fetching and storing do; the link notification and modified steps
// accept a null one.
void TSheetBulkFrame::LoadProduct(TRVProductDataGrid& grid, int row) { sheet_()->SetQuoteData(grid, nullptr, nullptr, row); }

void TSheetBulkFrame::StoreProduct(TRVProductDataGrid& output) { FormToProductGrid(output, *sheet_(), {.Mode = 1}); }

void TSheetBulkFrame::ClearModified() {
  // The form and its links each hold a modified state, so both are cleared.
  if (TRVForm* sheet = sheet_()) {
    sheet->SetModified(false);
    sheet->GetLinks().ClearModified();
  }
}

void TSheetBulkFrame::SaveProducts(TRVProductDataGrid& output) { port_.SetProducts(master_(), output, 0, 0); }

}  // namespace rv
