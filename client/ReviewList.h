// The side bar's review list during an output: the products chosen for it,
// reviewed by the multiple-product review, and the keys the worker then
// outputs.  The list is the review tree's; this keeps the tree's entries and
// the review's copies in step.
#pragma once

#include "client/ProductOutput.h"
#include "core/data/Products.h"

namespace rv {

class TProductCommandsHost;

// The review tree's OnReviewProducts: the checked entries are reviewed and
// each entry takes its review flags back.
void ReviewProductList(TProductCommandsHost& host, TRVProductList& list);

// Every entry of the review list, in its order: what an output writes.
TProductKeys ReviewListKeys(const std::vector<TRVProduct>& list);

}  // namespace rv
