// The partition sort and the binary search that the in-memory table sorts
// and finds its rows with.  Equal items keep the order this exact partition
// scheme gives them, which stored sort orders rely on.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace rv {

// Sorts items[low..high]; compare(item, pivot) answers negative, zero or
// positive.  The pivot is the item at (low + high) / 2.
template <typename T, typename Compare>
void Norv_QuickSort(std::vector<T>& items, int low, int high, Compare compare) {
  if (items.empty() || low < 0 || high >= static_cast<int>(items.size())) return;
  do {
    int i = low;
    int j = high;
    const T pivot = items[static_cast<std::size_t>((low + high) / 2)];
    do {
      while (compare(items[static_cast<std::size_t>(i)], pivot) < 0) ++i;
      while (compare(items[static_cast<std::size_t>(j)], pivot) > 0) --j;
      if (i <= j) {
        std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) Norv_QuickSort(items, low, j, compare);
    low = i;
  } while (low < high);
}

// Searches low..high with compare(mid) answering how the item at mid
// compares with the key (negative: the item sorts before the key).  A found item at index i gives i + 1; a missing key that
// belongs at index i gives -(i + 1); an empty range (high = low - 1) gives 0
// without calling compare.
int Norv_BinarySearch(int low, int high, const std::function<int(int mid)>& compare);

}  // namespace rv
