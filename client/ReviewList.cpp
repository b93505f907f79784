#include "client/ReviewList.h"

#include <cassert>

#include "client/MultipleProducts.h"

namespace rv {

void ReviewProductList(TProductCommandsHost& host, TRVProductList& list) {
  const auto entries = list.Snapshot();
  std::vector<TRVProduct> copies;
  copies.reserve(entries.size());
  for (const auto& entry : entries) copies.push_back(*entry);
  ReviewSelectedProducts(host, copies);
  // The review works on copies in the list's order, so entry i is copy i.
  assert(copies.size() == entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i]->ReviewState = copies[i].ReviewState;
}

TProductKeys ReviewListKeys(const std::vector<TRVProduct>& list) {
  TProductKeys keys;
  keys.reserve(list.size());
  for (const TRVProduct& product : list) keys.emplace_back(product.ModelNumber, product.DashCode);
  return keys;
}

}  // namespace rv
