// The texts and looks of products in the trees and the product combo.
#pragma once

#include <string>
#include <unordered_set>

#include "core/data/BatchFiles.h"
#include "core/data/Products.h"
#include "core/treemodel/NodeLook.h"

namespace rv {

inline constexpr std::uint8_t kProductStatusCloseout = 1;
inline constexpr std::uint8_t kProductStatusInactive = 2;
inline constexpr std::uint8_t kProductStatusDelete = 3;
inline constexpr std::uint8_t kQuoteStatusLocked = 1;
inline constexpr std::uint8_t kQuoteStatusQuoted = 2;
inline constexpr std::uint8_t kQuoteStatusWorkInProgress = 3;

// "Model (Dash) : Name", or "Model : Name" when the dash code is blank.
std::string ProductNodeText(const TRVProduct& product);
// "Locked", "Quoted", "Work In Progress" or "No Status".
std::string QuoteStatusText(std::uint8_t quoteStatus);
// The group a product goes under for the arrangement: category, user,
// batch or quote status, in that precedence; empty when the arrangement
// does not group.
std::string ProductGroupText(const TRVProduct& product, TRVProductSortOptions arrangement);
bool IsGroupingArrangement(TRVProductSortOptions arrangement);
// Locked 1, Quoted 2, otherwise 0.
int ProductImageIndex(const TRVProduct& product);
// The row background of the product status or the highlight colour;
// clNone when neither applies.
TColor ProductRowColor(const TRVProduct& product);

// The batch mark of the trees: the batch's identifier for the products it
// holds (model and dash ignoring case), empty for every other product.
class TRVBatchMarker {
public:
  explicit TRVBatchMarker(const TRVBatch* batch);
  const std::string& MarkOf(const TRVProduct& product) const;

private:
  std::string id_;
  std::unordered_set<std::string> keys_;
};

// "&" doubled so that a caption shows it.
std::string DoubleAmpersands(const std::string& text);

}  // namespace rv
