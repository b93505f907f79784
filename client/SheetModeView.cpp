/*
 * Works out the window's hint texts and the export command's visibility from its arguments alone,
 * keeping no state.
 */
#include "client/SheetModeView.h"

#include "client/ExportFormatPages.h"
#include "core/data/QuoteInfo.h"

namespace rv {

std::string DeleteProductHint(bool masterSheet, const std::string& caption) {
  return masterSheet ? "Delete Product from Ravlen" : "Delete " + caption + " Product";
}

// The choice of pages is left to InternalExportPages; here it only matters that at least one is
// offered.
bool ExportProductsVisible(const TRVQuoteInfo& sheet, bool hasExcelOutput, bool masterSheet, bool fullEdition) {
  TExportPageInputs in;
  in.Formats = sheet.OutputFormats;
  in.HasExcelTemplate = hasExcelOutput;
  in.MasterEntrySheet = masterSheet;
  in.FullEdition = fullEdition;
  return InternalExportPages(in).Any();
}

TLastQuoteAction LastQuoteAction(const TRVQuoteInfo* sheet) {
  if (!sheet) return {false, "View Retailer Sheet"};
  return {true, "View " + sheet->GetCaption()};
}

}  // namespace rv
