// What the retailer and product combos show for the chosen sheet or
// product: the caption (with "&" doubled so that it shows) and its colours.
#pragma once

#include <string>

#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/treemodel/NodeLook.h"

namespace rv {

struct TRVComboLook {
  std::string Caption;
  TColor Color = clWhite;      // the box
  TColor FontColor = clNavy;
  bool StrikeOut = false;
};

// Two blanks, then the sheet's caption (with the company) or its name in
// proper case.
TRVComboLook RetailerComboLook(const TRVQuoteInfo& sheet, bool showCompany);
// product nullptr: nothing selected; treeHasNodes false: the sheet has no
// products at all.
TRVComboLook ProductComboLook(const TRVProduct* product, bool treeHasNodes);

}  // namespace rv
