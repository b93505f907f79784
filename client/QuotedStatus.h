// The Quoted status an output for the buyer leaves on its products: the
// quote status byte becomes Quoted (the product status byte stays) and the
// user becomes the last author.  Only the products the job really wrote
// are marked, and the save carries only the keys, the status and the
// author, so nothing else of the stored products is touched.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/treemodel/ProductTexts.h"

namespace rv {

using TProductKeys = std::vector<std::pair<std::string, std::string>>;  // model, dash

// The grid to save: one row per written product found in fetched (the
// rows of the job), with its status set to (old & 0xFF00) | Quoted and
// stdLastAuthor the author.  The table names are those of fetched's
// status column; without one the main table.
void BuildQuotedStatusGrid(TRVProductDataGrid& fetched, const TProductKeys& written, const std::string& author,
                           const std::string& mainTable, TRVProductDataGrid& out);

}  // namespace rv
