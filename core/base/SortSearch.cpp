/*
 * Halves an index range through a callback, without touching the items itself.
 */
#include "core/base/SortSearch.h"

namespace rv {

int Norv_BinarySearch(int low, int high, const std::function<int(int mid)>& compare) {
  if (high == low - 1) return 0;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = compare(mid);
    if (c == 0) return mid + 1;
    if (c < 0) low = mid + 1;
    else high = mid - 1;
  }
  // Searching 0..2 for a key after every item ends with low = 3, giving -4.
  return -(low + 1);
}

}  // namespace rv
