/*
 * Decides which quote statuses protect a product and words the list of those skipped for it.
 */
#include "client/ProductCommandsHost.h"

#include "client/QuoteStatusView.h"

namespace rv {

bool ProtectedStatus(std::uint8_t quoteStatus) { return quoteStatus == kStatusLocked || quoteStatus == kStatusQuoted; }

std::uint8_t FetchedQuoteStatus(const TRVProduct& product, TRVProductDataGrid& grid, int row) {
  // A grid without the status column cannot answer for the row, so the column is looked up before
  // the code is read.
  return grid.IndexOfColumn("*", "stdRVStatus") >= 0 ? grid.GetStatusCode(row) : product.GetQuoteStatus();
}

// Any status but Locked reads as Quoted, so ask only once ProtectedStatus is true.
std::string ProtectedReason(std::uint8_t quoteStatus) {
  return std::string("The product has ") + (quoteStatus == kStatusLocked ? "Locked" : "Quoted") + " status";
}

void ShowSkippedProducts(TBulkFrameHost& frame, const std::string& caption, const std::vector<std::string>& labels,
                         const std::vector<std::string>& reasons) {
  if (labels.empty()) return;
  frame.ShowErrors(caption, "These products were skipped and have not been changed:", labels, reasons);
}

}  // namespace rv
