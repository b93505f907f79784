// Commands on many products of the active sheet at once: create/modify
// (products only in the master are created on the sheet from their master
// rows; in the full edition typed FOB and domestic costs are written and
// the products recalculated) and the review of chosen products against the
// master and the rates, whose flags go to the side bar's review page.
#pragma once

#include <vector>

#include "client/ProductCommandsHost.h"

namespace rv {

// fromBatch: the active batch's products are offered.  A product the
// master no longer holds, or one the sheet's script refuses, is listed as
// skipped.
void CreateModifyMultiple(TProductCommandsHost& host, bool fromBatch);

// Reviews the checked products silently and stores each one's flags in its
// ReviewState.
void ReviewSelectedProducts(TProductCommandsHost& host, std::vector<TRVProduct>& reviewList);

// "Review Multiple Products": the chosen products are reviewed; when none
// needs attention the user is told "Review Complete".
void ReviewMultipleProducts(TProductCommandsHost& host);

}  // namespace rv
