/*
 * Keeps a flag that tells IndexOf whether binary search is allowed: Sort sets it, Add clears it.
 * Reading and setting by name both go through IndexOf.
 */
#include "core/base/NameValueList.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"

namespace rv {

int TNameValueList::Add(const std::string& name, const TVariant& value) {
  // The new pair lands at the end, where a binary search could miss it.
  sorted_ = false;
  return AddRecord({name, value});
}

int TNameValueList::IndexOf(const std::string& name) const {
  if (records_.empty()) return -1;
  if (sorted_) {
    int low = 0, high = Count() - 1;
    while (low <= high) {
      const int middle = (low + high) / 2;
      // Must be the comparison Sort uses, or the halving would discard the wrong side.
      const int c = CompareText(records_[static_cast<std::size_t>(middle)].Name, name);
      if (c < 0) low = middle + 1;
      else if (c > 0) high = middle - 1;
      else return middle;
    }
    return -1;
  }
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (SameText(records_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

TVariant TNameValueList::GetValue(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? TVariant{} : records_[static_cast<std::size_t>(i)].Value;
}

void TNameValueList::SetValue(const std::string& name, const TVariant& value) {
  const int i = IndexOf(name);
  // Replacing a value above leaves the names in order; only this append ends the sorted state.
  if (i >= 0) records_[static_cast<std::size_t>(i)].Value = value;
  else Add(name, value);
}

void TNameValueList::Sort() {
  // Stable, so pairs with equal names keep their relative order.
  std::stable_sort(records_.begin(), records_.end(), [](const TNameValueRec& a, const TNameValueRec& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
  sorted_ = true;
}

}  // namespace rv
