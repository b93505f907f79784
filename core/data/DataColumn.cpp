/*
 * Keeps a table's columns in two orders: byPosition_ owns them in definition order, while sorted_
 * holds bare pointers to the same objects in the order that column indexes count. An add or delete
 * must therefore change both lists. Outside an update, adding, deleting or renaming a column
 * re-sorts at once; during one it only clears sorted_flag_, and IndexOf then scans instead of
 * halving until Sort runs.
 */
#include "core/data/DataColumn.h"

#include <algorithm>

#include "core/data/DataGridErrors.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void TRVDataColumn::SetTableName(const std::string& name) {
  tableName_ = name;
  if (owner_) owner_->ColumnRenamed();
}

void TRVDataColumn::SetFieldName(const std::string& name) {
  fieldName_ = name;
  if (owner_) owner_->ColumnRenamed();
}

TRVDataColumn* TRVDataColumnList::Get(int col) const {
  return col >= 0 && col < Count() ? sorted_[col] : nullptr;
}

TRVDataColumn* TRVDataColumnList::AtPosition(int position) const {
  return position >= 0 && position < Count() ? byPosition_[position].get() : nullptr;
}

// When either column is a key, positions alone decide: a key's position is below keyCount_ and
// another column's is not. With two keys, position 1 goes before position 5 whatever their names.
bool TRVDataColumnList::Less(const TRVDataColumn* a, const TRVDataColumn* b) const {
  if (a->position_ < keyCount_ || b->position_ < keyCount_) return a->position_ < b->position_;
  const int t = CompareText(a->tableName_, b->tableName_);
  if (t != 0) return t < 0;
  return CompareText(a->fieldName_, b->fieldName_) < 0;
}

void TRVDataColumnList::Sort() {
  std::sort(sorted_.begin(), sorted_.end(),
            [this](const TRVDataColumn* a, const TRVDataColumn* b) { return Less(a, b); });
  sorted_flag_ = true;
}

int TRVDataColumnList::IndexInSorted(const TRVDataColumn* c) const {
  auto it = std::find(sorted_.begin(), sorted_.end(), c);
  return static_cast<int>(it - sorted_.begin());
}

int TRVDataColumnList::Add(const std::string& table, const std::string& field, TRVDataType type) {
  // IndexOf lets "*" and the empty table stand for any table; a column is
  // reused only when both of its names match.
  if (table.empty() || table == "*") {
    for (int i = 0; i < Count(); ++i)
      if (SameText(sorted_[i]->tableName_, table) && SameText(sorted_[i]->fieldName_, field)) return i;
  } else if (const int existing = IndexOf(table, field); existing >= 0) {
    return existing;
  }
  // The constructor is private, out of std::make_unique's reach.
  auto column = std::unique_ptr<TRVDataColumn>(new TRVDataColumn(this, table, field, type));
  column->position_ = Count();
  column->value_ = nullText_;
  TRVDataColumn* raw = column.get();
  byPosition_.push_back(std::move(column));
  sorted_.push_back(raw);
  sorted_flag_ = false;
  // During an update the new column stays last in sorted_, so its index is Count() - 1. Otherwise
  // the sort may also shift the indexes of other columns.
  if (!updating_) Sort();
  return IndexInSorted(raw);
}

// Without a table the first match in sorted order wins, so in a sorted list a key column is found
// before another column of the same field name.
int TRVDataColumnList::IndexOf(std::string_view table, std::string_view field) const {
  const int n = Count();
  if (table.empty() || table == "*") {
    for (int i = 0; i < n; ++i)
      if (SameText(sorted_[i]->fieldName_, field)) return i;
    return -1;
  }
  const auto matches = [&](const TRVDataColumn* c) {
    return SameText(c->fieldName_, field) && SameText(c->tableName_, table);
  };
  if (!sorted_flag_) {
    for (int i = 0; i < n; ++i)
      if (matches(sorted_[i])) return i;
    return -1;
  }
  // Key columns stand in position order, not name order, so halving could miss them; they are
  // scanned first.
  const int keys = std::min(keyCount_, n);
  for (int i = 0; i < keys; ++i)
    if (matches(sorted_[i])) return i;
  int lo = keys, hi = n - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const TRVDataColumn* c = sorted_[mid];
    int cmp = CompareText(c->tableName_, table);
    if (cmp == 0) cmp = CompareText(c->fieldName_, field);
    if (cmp == 0) return mid;
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

void TRVDataColumnList::Delete(int col) {
  if (col < 0 || col >= Count()) RaiseListIndex(col);
  TRVDataColumn* c = sorted_[col];
  // Read before the erase from byPosition_, which destroys the column.
  const int pos = c->position_;
  sorted_.erase(sorted_.begin() + col);
  byPosition_.erase(byPosition_.begin() + pos);
  // Deleting position 2 of 5 turns positions 3 and 4 into 2 and 3, matching row buffers from which
  // that value was removed.
  for (int p = pos; p < Count(); ++p) byPosition_[p]->position_ = p;
  // Positions moved, so columns may change between the key and the other
  // group; the order must be re-established.
  if (!updating_)
    Sort();
  else
    sorted_flag_ = false;
}

void TRVDataColumnList::Clear() {
  sorted_.clear();
  byPosition_.clear();
  sorted_flag_ = true;
}

// Sorts even during an update, so column indexes may change at once.
void TRVDataColumnList::SetKeyCount(int n) {
  keyCount_ = n;
  Sort();
}

void TRVDataColumnList::ResetValues() {
  for (auto& c : byPosition_) c->value_ = nullText_;
}

void TRVDataColumnList::ColumnRenamed() {
  if (!updating_)
    Sort();
  else
    sorted_flag_ = false;
}

}  // namespace rv
