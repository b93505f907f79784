// The rows of an in-memory table.  A row is one byte buffer holding its values
// in definition order, each followed by $1F, the whole ended by $1E; a row may
// hold fewer values than the table has columns.  While AutoSort is on the
// rows are kept in the order of their first KeyCount values, compared
// ignoring ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/NameValueList.h"

namespace rv {

// Splits a row buffer into its values and joins values into a buffer.
class TNorvStringList {
public:
  // One item per value up to $1E; a last value without its $1F is taken when
  // it is not empty.
  void LoadFromBuffer(std::string_view buffer);
  // Every item followed by $1F, then $1E.
  std::string SaveToBuffer() const;

  int Count() const { return static_cast<int>(items_.size()); }
  // The empty text beyond the end.
  const std::string& Get(int index) const;
  // Appends empty items up to index first.
  void Put(int index, std::string value);
  void Clear() { items_.clear(); }
  const std::vector<std::string>& Items() const { return items_; }

private:
  std::vector<std::string> items_;
};

class TRVDataBufferList {
public:
  int Count() const { return static_cast<int>(rows_.size()); }

  // A row as its bytes.  Raise EListError outside the list.
  const std::string& GetRowText(int row) const;
  void SetRowText(int row, std::string text);
  const std::string& GetRowBuffer(int row) const { return GetRowText(row); }
  void SetRowBuffer(int row, std::string buffer) { SetRowText(row, std::move(buffer)); }

  // Appends a row without values ($1E alone); returns its index.
  int AddRow();
  // Appends a buffer as it stands (no re-sort); returns its index.
  int Append(std::string buffer);
  // Inserts a buffer where the key order puts it (behind equal keys) and
  // returns its index; the rows must be in key order (IsKeyOrdered).
  int InsertSorted(std::string buffer);
  void Delete(int row);
  void Clear();
  void Reserve(std::size_t rows) { rows_.reserve(rows); }

  // Sets the value at position in the row, padding the row with empty values
  // up to it.  Raises EDataGridError for a value holding $1E or $1F.
  void SetRowField(int row, int position, std::string_view value);
  // Removes the value at position together with one separator; a row with
  // fewer values is left as it is.
  void DeleteRowField(int row, int position);

  // The first row whose buffer begins with the values, each followed by $1F
  // (ignoring ASCII case over that length), or -1.  Rows in key order are
  // searched by halving; otherwise (an update in progress, AutoSort off, more
  // values than keys) a hash index of the rows' first values answers, so
  // the search costs the same at any time.
  int FindRow(const std::vector<std::string>& values) const;

  // Sorts by the first KeyCount values; rows with equal keys keep their order.
  void Sort();
  // Sorts by the values at the given positions, in turn, ignoring ASCII case;
  // a position beyond a row's values compares as the empty text.
  void SortByPositions(const std::vector<int>& positions);
  // True when the rows are known to be in key order.
  bool IsKeyOrdered() const { return keyOrdered_; }
  // Finds out whether rows taken as they came are in key order.
  void RecheckOrder();

  void Assign(const TRVDataBufferList& other);

  // Fills list with one (key, row index) pair per row and sorts it by key
  // ignoring case: the key is the row's text up to and including its n-th
  // $1F (the whole text for a row with fewer values, which no n-value key
  // matches; the empty text for a row without values).
  void BuildKeyIndex(int n, TNameValueList& list) const;

  int KeyCount() const { return keyCount_; }
  void SetKeyCount(int n);
  bool Updating = false;
  bool AutoSort = true;

  // Orders two rows by their first n values (see the class comment).
  static int CompareKeys(std::string_view a, std::string_view b, int n);

  // Direct access for the grid's bulk paths; no range check.
  const std::string& RowRef(int row) const { return rows_[row]; }
  // Takes rows in place of the current ones; ordered tells whether they are in
  // key order.
  void Swap(std::vector<std::string>& rows, bool ordered) {
    rows_.swap(rows);
    keyOrdered_ = ordered;
    DropKeyIndex();
  }

private:
  // A hash index of the rows' first Values values, folded to upper case,
  // built when a search first needs it.  It covers the rows [0, Covered):
  // appending a row leaves it valid (the next search adds the new rows), a
  // row whose indexed values change, move or go drops it.  Open addressing
  // with linear probing: a slot holds the hash's upper half and the row + 1
  // (0 = empty).  Rows are added in ascending order and never removed, so
  // the first match along a probe sequence is the first matching row.
  struct TKeyIndex {
    int Values = -1;  // -1: no index
    std::size_t Covered = 0;
    std::vector<std::uint64_t> Slots;
    void Drop() {
      Values = -1;
      Covered = 0;
      Slots.clear();
      Slots.shrink_to_fit();
    }
  };
  void DropKeyIndex() const { if (index_.Values >= 0) index_.Drop(); }
  // Brings the index for k values up to every row.
  void UpdateKeyIndex(int k) const;
  void IndexRow(std::uint32_t row) const;
  int FindIndexed(const std::string& prefix, int k) const;

  void CheckRow(int row) const;
  // Keeps keyOrdered_ right after row changed in place.
  void RowChanged(int row);

  // Rows put behind a sorted list (an import adds its products one at a
  // time and sorts after each) are moved into place one by one, which costs
  // the list's length, not a full sort each time.  False, with nothing
  // done, when more than kTailInsertedAtMost rows are out of place.
  static constexpr std::size_t kTailInsertedAtMost = 16;
  bool InsertUnsortedTail();

  std::vector<std::string> rows_;
  int keyCount_ = 0;
  bool keyOrdered_ = true;
  // Searching is const; the index it builds is a cache of the rows.
  mutable TKeyIndex index_;
};

}  // namespace rv
