// The entries of a product tree, taken from the master database's products
// and, for a retailer sheet, merged with the sheet's products.
#pragma once

#include <memory>
#include <vector>

#include "core/data/Products.h"
#include "core/treemodel/ProductTexts.h"

namespace rv {

using TRVProductEntries = std::vector<std::shared_ptr<TRVProduct>>;

// A master product the trees show: not deleted, and not inactive unless
// inactive products are shown.
bool IsShownMasterProduct(const TRVProduct& product, bool showInactive);

// Orders by model number, then dash code, ignoring case (the order of
// TRVProductList::SortByModelDash).
int CompareModelDash(const TRVProduct& a, const TRVProduct& b);

// The master tree: a copy of every shown master product, in and on the
// list, with its batch mark.
TRVProductEntries MasterTreeEntries(const TRVProductEntries& master, bool showInactive,
                                    const TRVBatchMarker& batch);

struct TRVSheetMerge {
  TRVProductEntries Shown;    // in master order
  TRVProductEntries Missing;  // sheet products the master does not have
};

// The sheet tree.  Both inputs sorted with CompareModelDash.  A master
// product the sheet lacks is shown grey (not on the list) as Work In
// Progress; one the sheet has is shown as the sheet's entry with the
// master's category, name, colour and brand and the later revision date.
// Sheet products without a master entry are Missing, wherever their key
// sorts, including after the last master product.  A sheet product whose
// master entry is inactive and hidden is neither shown nor missing: the
// master still has it.
TRVSheetMerge MergeSheetProducts(const TRVProductEntries& master, const TRVProductEntries& sheet,
                                 bool showInactive, const TRVBatchMarker& batch);

}  // namespace rv
