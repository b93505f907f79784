/*
 * Derives texts, group names, image numbers and row colours from a product's fields, and marks the
 * products a batch holds. The functions keep no state of their own. TRVBatchMarker takes its keys
 * from the batch once, in the constructor, so a product added to the batch later gets no mark
 * until a new marker is made.
 */
#include "core/treemodel/ProductTexts.h"

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {
// The separator keeps model AB with dash C apart from model A with dash BC; without it both would
// read ABC.
std::string PairKey(const std::string& model, const std::string& dash) {
  return UpperCase(model) + '\x1F' + UpperCase(dash);
}
// Answers a reference to one of its arguments, so both must outlive the use of the result.
const std::string& OrNone(const std::string& text, const std::string& none) { return text.empty() ? none : text; }
}  // namespace

std::string ProductNodeText(const TRVProduct& product) {
  if (Trim(product.DashCode).empty()) return product.ModelNumber + " : " + product.ProductName;
  return product.ModelNumber + " (" + product.DashCode + ") : " + product.ProductName;
}

std::string QuoteStatusText(std::uint8_t quoteStatus) {
  switch (quoteStatus) {
    case kQuoteStatusLocked: return "Locked";
    case kQuoteStatusQuoted: return "Quoted";
    case kQuoteStatusWorkInProgress: return "Work In Progress";
    default: return "No Status";
  }
}

bool IsGroupingArrangement(TRVProductSortOptions a) {
  return a.Has(psGroupCategory) || a.Has(psGroupUser) || a.Has(psGroupBatch) || a.Has(psGroupStatus);
}

std::string ProductGroupText(const TRVProduct& product, TRVProductSortOptions a) {
  static const std::string noCategory = "No Category", noUser = "No User", noBatch = "No Batch";
  if (a.Has(psGroupCategory)) return OrNone(product.Category, noCategory);
  if (a.Has(psGroupUser)) return OrNone(product.LastAuthor, noUser);
  if (a.Has(psGroupBatch)) return OrNone(product.BatchNumber, noBatch);
  if (a.Has(psGroupStatus)) return QuoteStatusText(product.GetQuoteStatus());
  return {};
}

int ProductImageIndex(const TRVProduct& product) {
  switch (product.GetQuoteStatus()) {
    case kQuoteStatusLocked: return 1;
    case kQuoteStatusQuoted: return 2;
    default: return 0;
  }
}

TColor ProductRowColor(const TRVProduct& product) {
  switch (product.GetProductStatus()) {
    case kProductStatusCloseout: return kTreeCloseoutRowColor;
    case kProductStatusInactive: return kTreeInactiveRowColor;
    default: return product.HighlightColor;
  }
}

TRVBatchMarker::TRVBatchMarker(const TRVBatch* batch) {
  // No batch, or one without an identifier, leaves keys_ empty, and MarkOf then answers an empty
  // text.
  if (!batch || batch->BatchID.empty()) return;
  id_ = batch->BatchID;
  for (int i = 0; i < batch->Products.Count(); ++i)
    keys_.insert(PairKey(batch->Products.GetItem(i).ModelNumber, batch->Products.GetItem(i).DashCode));
}

const std::string& TRVBatchMarker::MarkOf(const TRVProduct& product) const {
  // Static because the result is a reference and must outlast the call; the id_ returned below
  // lasts only as long as the marker.
  static const std::string none;
  if (keys_.empty() || !keys_.count(PairKey(product.ModelNumber, product.DashCode))) return none;
  return id_;
}

std::string DoubleAmpersands(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // For example, A&B becomes A&&B.
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace rv
