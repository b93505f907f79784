#include "core/data/DataBufferList.h"

#include <algorithm>
#include <numeric>

#include "core/data/DataGridBytes.h"
#include "core/data/DataGridErrors.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

const std::string kEmpty;

// Cuts the next value off rest: up to its $1F when there is one, else the
// trimmed rest of the row (so a missing value and the end mark read as "").
std::string_view NextKeyValue(std::string_view& rest) {
  const std::size_t p = rest.find(kValueEnd);
  if (p == std::string_view::npos) {
    std::string_view v = TrimControl(rest);
    rest = {};
    return v;
  }
  std::string_view v = rest.substr(0, p);
  rest.remove_prefix(p + 1);
  return v;
}

// The value at position in a row buffer, and whether it exists.
std::string_view ValueAt(std::string_view row, int position) {
  std::size_t start = 0;
  for (int i = 0; i < position; ++i) {
    const std::size_t p = row.find(kValueEnd, start);
    if (p == std::string_view::npos) return {};
    start = p + 1;
  }
  std::size_t end = FindSeparator(row, start);
  if (end == std::string_view::npos) end = row.size();
  return row.substr(start, end - start);
}

// Grids this small are searched row by row: an index would not pay.
constexpr std::size_t kIndexedFrom = 16;
// The index slot's upper half holds the hash's upper half.
constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;

// The length of a row's first n values with their $1F, or npos when the row
// holds fewer values.
std::size_t KeyLength(std::string_view row, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t p = row.find(kValueEnd, end);
    if (p == std::string_view::npos) return std::string_view::npos;
    end = p + 1;
  }
  return end;
}

// FNV-1a over the bytes folded to upper case: texts equal ignoring ASCII
// case hash alike.
std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
  return h ^ (h >> 29);
}

}  // namespace

// ---- TNorvStringList -------------------------------------------------------

void TNorvStringList::LoadFromBuffer(std::string_view buffer) {
  items_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == kValueEnd) {
      items_.emplace_back(buffer.substr(start, i - start));
      start = i + 1;
    } else if (buffer[i] == kRowEnd) {
      if (i > start) items_.emplace_back(buffer.substr(start, i - start));
      return;
    }
  }
  if (buffer.size() > start) items_.emplace_back(buffer.substr(start));
}

std::string TNorvStringList::SaveToBuffer() const {
  std::size_t n = 1;
  for (const auto& s : items_) n += s.size() + 1;
  std::string out;
  out.reserve(n);
  for (const auto& s : items_) {
    out += s;
    out += kValueEnd;
  }
  out += kRowEnd;
  return out;
}

const std::string& TNorvStringList::Get(int index) const {
  return index >= 0 && index < Count() ? items_[index] : kEmpty;
}

void TNorvStringList::Put(int index, std::string value) {
  if (index < 0) RaiseListIndex(index);
  if (index >= Count()) items_.resize(index + 1);
  items_[index] = std::move(value);
}

// ---- TRVDataBufferList -----------------------------------------------------

int TRVDataBufferList::CompareKeys(std::string_view a, std::string_view b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a.empty() && b.empty()) return 0;
    const std::string_view va = NextKeyValue(a);
    const std::string_view vb = NextKeyValue(b);
    if (const int c = CompareText(va, vb); c != 0) return c;
  }
  return 0;
}

void TRVDataBufferList::CheckRow(int row) const {
  if (row < 0 || row >= Count()) RaiseListIndex(row);
}

const std::string& TRVDataBufferList::GetRowText(int row) const {
  CheckRow(row);
  return rows_[row];
}

void TRVDataBufferList::RowChanged(int row) {
  if (!keyOrdered_ || keyCount_ <= 0) return;
  const std::string& r = rows_[row];
  if (row > 0 && CompareKeys(rows_[row - 1], r, keyCount_) > 0) keyOrdered_ = false;
  if (row + 1 < Count() && CompareKeys(r, rows_[row + 1], keyCount_) > 0) keyOrdered_ = false;
}

void TRVDataBufferList::SetRowText(int row, std::string text) {
  CheckRow(row);
  if (index_.Values >= 0 && static_cast<std::size_t>(row) < index_.Covered) {
    // Posting a row rewrites it whole; the index stays when its key did not
    // change (the usual case: only other cells were filled in).
    const std::size_t a = KeyLength(rows_[row], index_.Values), b = KeyLength(text, index_.Values);
    if (a != b || (a != std::string_view::npos && !SameText(std::string_view(rows_[row]).substr(0, a),
                                                            std::string_view(text).substr(0, b))))
      DropKeyIndex();
  }
  rows_[row] = std::move(text);
  RowChanged(row);
}

int TRVDataBufferList::AddRow() { return Append(std::string(1, kRowEnd)); }

int TRVDataBufferList::Append(std::string buffer) {
  rows_.push_back(std::move(buffer));
  const int row = Count() - 1;
  RowChanged(row);
  return row;
}

int TRVDataBufferList::InsertSorted(std::string buffer) {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer,
                             [this](const std::string& v, const std::string& r) {
                               return CompareKeys(v, r, keyCount_) < 0;
                             });
  if (static_cast<std::size_t>(it - rows_.begin()) < index_.Covered) DropKeyIndex();
  it = rows_.insert(it, std::move(buffer));
  return static_cast<int>(it - rows_.begin());
}

void TRVDataBufferList::Delete(int row) {
  CheckRow(row);
  if (static_cast<std::size_t>(row) < index_.Covered) DropKeyIndex();
  rows_.erase(rows_.begin() + row);
}

void TRVDataBufferList::Clear() {
  rows_.clear();
  DropKeyIndex();
  keyOrdered_ = true;
}

void TRVDataBufferList::SetRowField(int row, int position, std::string_view value) {
  CheckRow(row);
  CheckCellValue(value, "SetRowField");
  TNorvStringList values;
  values.LoadFromBuffer(rows_[row]);
  values.Put(position, std::string(value));
  SetRowText(row, values.SaveToBuffer());
}

void TRVDataBufferList::DeleteRowField(int row, int position) {
  CheckRow(row);
  if (position < 0) return;
  std::string& r = rows_[row];
  std::size_t start = 0;
  for (int i = 0; i < position; ++i) {
    const std::size_t p = r.find(kValueEnd, start);
    if (p == std::string::npos) return;  // fewer values than position
    start = p + 1;
  }
  if (start >= r.size() || r[start] == kRowEnd) return;  // no value there
  if (static_cast<std::size_t>(row) < index_.Covered && position < index_.Values) DropKeyIndex();
  const std::size_t end = r.find(kValueEnd, start);
  if (end != std::string::npos) {
    r.erase(start, end + 1 - start);
  } else {
    // The row's last value, cut short without its $1F: the row ends before
    // it (its end mark is kept when it had one).
    const bool hadEnd = r.back() == kRowEnd;
    r.erase(start);
    if (hadEnd) r += kRowEnd;
  }
  RowChanged(row);
}

int TRVDataBufferList::FindRow(const std::vector<std::string>& values) const {
  std::string prefix;
  bool plain = true;  // no value holds a separator of its own
  for (const auto& v : values) {
    plain = plain && v.find(kValueEnd) == std::string::npos;
    prefix += v;
    prefix += kValueEnd;
  }
  const auto matches = [&](const std::string& r) {
    return r.size() >= prefix.size() && SameText(std::string_view(r).substr(0, prefix.size()), prefix);
  };
  const int k = static_cast<int>(values.size());
  if (keyOrdered_ && k > 0 && k <= keyCount_) {
    // Rows in key order: every row that begins with the values lies in the
    // run of rows whose first k keys equal them, so search only that run.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), prefix, [k](const std::string& r, const std::string& p) {
      return CompareKeys(r, p, k) < 0;
    });
    for (; it != rows_.end() && CompareKeys(*it, prefix, k) == 0; ++it)
      if (matches(*it)) return static_cast<int>(it - rows_.begin());
    return -1;
  }
  // A few rows, no values (every row matches) or a value that itself holds
  // a separator: a plain scan.
  if (k > 0 && plain && rows_.size() >= kIndexedFrom) return FindIndexed(prefix, k);
  for (int i = 0; i < Count(); ++i)
    if (matches(rows_[i])) return i;
  return -1;
}

// ---- The key index ------------------------------------------------------------

void TRVDataBufferList::UpdateKeyIndex(int k) const {
  if (index_.Values != k) {
    index_.Drop();
    index_.Values = k;
  }
  const std::size_t rows = rows_.size();
  if (index_.Slots.size() < 2 * rows) {
    // Growing rehashes every covered row, in ascending order (see TKeyIndex).
    std::size_t capacity = 64;
    while (capacity < 4 * rows) capacity *= 2;
    index_.Slots.assign(capacity, 0);
    const std::size_t covered = index_.Covered;
    for (std::size_t r = 0; r < covered; ++r) IndexRow(static_cast<std::uint32_t>(r));
  }
  for (; index_.Covered < rows; ++index_.Covered) IndexRow(static_cast<std::uint32_t>(index_.Covered));
}

void TRVDataBufferList::IndexRow(std::uint32_t row) const {
  const std::size_t len = KeyLength(rows_[row], index_.Values);
  if (len == std::string_view::npos) return;  // fewer values: no search matches it
  const std::uint64_t h = FoldedHash(std::string_view(rows_[row]).substr(0, len));
  const std::size_t mask = index_.Slots.size() - 1;
  std::size_t i = h & mask;
  while (index_.Slots[i] != 0) i = (i + 1) & mask;
  index_.Slots[i] = (h & kTagMask) | (static_cast<std::uint64_t>(row) + 1);
}

int TRVDataBufferList::FindIndexed(const std::string& prefix, int k) const {
  UpdateKeyIndex(k);
  const std::uint64_t h = FoldedHash(prefix);
  const std::size_t mask = index_.Slots.size() - 1;
  for (std::size_t i = h & mask; index_.Slots[i] != 0; i = (i + 1) & mask) {
    const std::uint64_t slot = index_.Slots[i];
    if ((slot & kTagMask) != (h & kTagMask)) continue;
    const std::string& r = rows_[static_cast<std::size_t>(slot & ~kTagMask) - 1];
    if (r.size() >= prefix.size() && SameText(std::string_view(r).substr(0, prefix.size()), prefix))
      return static_cast<int>((slot & ~kTagMask) - 1);
  }
  return -1;
}

namespace {

// The first eight bytes of a row's first key value, upper-cased and packed
// big-endian (zeros behind a shorter value): two rows whose packs differ
// compare as their packs do, so most comparisons of a sort are one integer
// comparison.
std::uint64_t KeyPrefix(std::string_view row) {
  const std::string_view v = NextKeyValue(row);
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i)
    p = (p << 8) | (i < v.size() ? static_cast<unsigned char>(AsciiUpper(v[i])) : 0u);
  return p;
}

// Sorts of this many rows and more deal them into buckets first.
constexpr std::size_t kBucketedFrom = 8192;
constexpr std::size_t kBuckets = 1 << 16;
std::size_t BucketOf(std::uint64_t prefix) { return static_cast<std::size_t>(prefix >> 48); }

}  // namespace

void TRVDataBufferList::Sort() {
  if (keyCount_ <= 0 || rows_.size() < 2) {
    keyOrdered_ = true;
    return;
  }
  if (!keyOrdered_ && !InsertUnsortedTail()) {
    struct TEntry {
      std::uint64_t Prefix;
      std::uint32_t Row;
    };
    std::vector<TEntry> order(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) order[i] = {KeyPrefix(rows_[i]), static_cast<std::uint32_t>(i)};
    // Ties on the whole key fall back to the row index: the sort is stable,
    // so rows with equal keys (the positioned rows of one product in a
    // per-table grid) keep their order.
    const int n = keyCount_;
    const auto before = [&](const TEntry& a, const TEntry& b) {
      if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
      const int c = CompareKeys(rows_[a.Row], rows_[b.Row], n);
      return c != 0 ? c < 0 : a.Row < b.Row;
    };
    if (order.size() < kBucketedFrom) {
      std::sort(order.begin(), order.end(), before);
    } else {
      // Many rows: dealt first into buckets by the prefix's first two
      // bytes, which come out in key order, then each small bucket sorted.
      // The same order in a third of the comparisons.
      std::vector<std::uint32_t> starts(kBuckets + 1, 0);
      for (const TEntry& e : order) ++starts[BucketOf(e.Prefix) + 1];
      for (std::size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
      std::vector<TEntry> dealt(order.size());
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      for (const TEntry& e : order) dealt[next[BucketOf(e.Prefix)]++] = e;
      for (std::size_t b = 0; b < kBuckets; ++b)
        if (starts[b + 1] - starts[b] > 1) std::sort(dealt.begin() + starts[b], dealt.begin() + starts[b + 1], before);
      order.swap(dealt);
    }
    std::vector<std::string> sorted;
    sorted.reserve(rows_.size());
    // The rows are taken in random order: asking for a few ahead lets
    // their loads overlap.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i + kAhead < order.size()) __builtin_prefetch(&rows_[order[i + kAhead].Row], 1);
      sorted.push_back(std::move(rows_[order[i].Row]));
    }
    rows_.swap(sorted);
    DropKeyIndex();
  }
  keyOrdered_ = true;
}

bool TRVDataBufferList::InsertUnsortedTail() {
  const int n = keyCount_;
  std::size_t sorted = 1;
  while (sorted < rows_.size() && CompareKeys(rows_[sorted - 1], rows_[sorted], n) <= 0) ++sorted;
  if (rows_.size() - sorted > kTailInsertedAtMost) return false;
  // Each row goes behind the rows whose keys equal its own, as the stable
  // sort puts it.
  bool moved = false;
  for (std::size_t i = sorted; i < rows_.size(); ++i) {
    const auto at = std::upper_bound(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_[i],
                                     [n](const std::string& v, const std::string& r) { return CompareKeys(v, r, n) < 0; });
    const auto row = rows_.begin() + static_cast<std::ptrdiff_t>(i);
    if (at == row) continue;
    std::rotate(at, row, row + 1);
    moved = true;
  }
  if (moved) DropKeyIndex();
  return true;
}

void TRVDataBufferList::SortByPositions(const std::vector<int>& positions) {
  if (positions.empty() || rows_.size() < 2) return;
  const std::size_t p = positions.size();
  // The compared values of every row, cut out once.
  std::vector<std::string_view> keys(rows_.size() * p);
  for (std::size_t r = 0; r < rows_.size(); ++r)
    for (std::size_t i = 0; i < p; ++i) keys[r * p + i] = ValueAt(rows_[r], positions[i]);
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < p; ++i)
      if (const int c = CompareText(keys[a * p + i], keys[b * p + i]); c != 0) return c < 0;
    return false;
  });
  std::vector<std::string> sorted;
  sorted.reserve(rows_.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows_[i]));
  rows_.swap(sorted);
  DropKeyIndex();
  keyOrdered_ = keyCount_ <= 0;
}

void TRVDataBufferList::Assign(const TRVDataBufferList& other) {
  rows_ = other.rows_;
  DropKeyIndex();
  keyCount_ = other.keyCount_;
  keyOrdered_ = other.keyOrdered_;
  Updating = other.Updating;
  AutoSort = other.AutoSort;
}

void TRVDataBufferList::BuildKeyIndex(int n, TNameValueList& list) const {
  list.Clear();
  for (int r = 0; r < Count(); ++r) {
    const std::string& row = rows_[r];
    std::size_t end = 0;
    int found = 0;
    while (found < n) {
      const std::size_t p = row.find(kValueEnd, end);
      if (p == std::string::npos) break;
      end = p + 1;
      ++found;
    }
    std::string key;
    if (found == n)
      key = row.substr(0, end);
    else if (row != std::string(1, kRowEnd))
      key = row;
    list.Add(key, static_cast<std::int64_t>(r));
  }
  list.Sort();
}

void TRVDataBufferList::RecheckOrder() {
  const int n = keyCount_;
  keyOrdered_ = n <= 0 || std::is_sorted(rows_.begin(), rows_.end(), [n](const std::string& a, const std::string& b) {
                  return CompareKeys(a, b, n) < 0;
                });
}

void TRVDataBufferList::SetKeyCount(int n) {
  if (n != keyCount_) keyOrdered_ = n <= 0 || rows_.size() < 2;
  keyCount_ = n;
}

}  // namespace rv
