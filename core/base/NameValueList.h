// A list of name/value pairs with variant values, found by name ignoring
// case: linearly, or by binary search once the list has been sorted and
// until it changes order again.  Not locked: it belongs to one thread or is
// guarded by its owner.
#pragma once

#include <string>

#include "core/base/RecordLists.h"
#include "core/base/Variant.h"

namespace rv {

struct TNameValueRec {
  std::string Name;
  TVariant Value;
};

class TNameValueList : public TvknRecordList<TNameValueRec> {
public:
  // Appends without checking for duplicates; the list is no longer sorted.
  int Add(const std::string& name, const TVariant& value);
  const std::string& GetName(int index) const { return At(index).Name; }

  // -1 when absent.  With equal names in a sorted list any one may be found.
  int IndexOf(const std::string& name) const;
  // The value of the first pair of that name; an empty value when absent.
  TVariant GetValue(const std::string& name) const;
  // Replaces the value of the first pair of that name, or appends a pair.
  void SetValue(const std::string& name, const TVariant& value);

  // Sorts by name ignoring case (ordinal on upper case).
  void Sort();
  bool Sorted() const { return sorted_; }

private:
  bool sorted_ = false;
};

}  // namespace rv
