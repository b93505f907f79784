// What the main window shows for the sheet on screen beyond the sheet
// itself: the delete button's hint, whether "Export Products..." is
// offered, and the "Retail Quote Sheet" action that follows the retailer
// sheet open last.
#pragma once

#include <string>

namespace rv {

class TRVQuoteInfo;

// "Delete Product from Ravlen" on the master sheet, else "Delete " +
// caption + " Product".
std::string DeleteProductHint(bool masterSheet, const std::string& caption);

// Export Products is offered when the sheet allows an internal export
// format.
bool ExportProductsVisible(const TRVQuoteInfo& sheet, bool hasExcelOutput, bool masterSheet, bool fullEdition);

// The "Retail Quote Sheet" action for the last retailer sheet (nullptr:
// none): enabled with "View " + caption, else disabled with "View
// Retailer Sheet".
struct TLastQuoteAction {
  bool Enabled = false;
  std::string Hint;
};
TLastQuoteAction LastQuoteAction(const TRVQuoteInfo* sheet);

}  // namespace rv
