/*
 * Shows a menu separator only where visible entries stand on both sides of it, so none leads,
 * trails or doubles.
 */
#include "client/MenuSeparators.h"

#include <cstddef>

namespace rv {

std::vector<TMenuEntryState> DecideSeparators(std::vector<TMenuEntryState> entries) {
  // Walked backwards first: whether a visible entry lies anywhere after i.
  std::vector<bool> visibleAfter(entries.size() + 1, false);
  for (std::size_t i = entries.size(); i-- > 0;)
    visibleAfter[i] = visibleAfter[i + 1] || (!entries[i].Separator && entries[i].Visible);
  bool shownSinceSeparator = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TMenuEntryState& entry = entries[i];
    if (entry.Separator) {
      // For entry, separator, separator, entry, the first separator clears the flag and the second
      // is hidden.
      entry.Visible = shownSinceSeparator && visibleAfter[i + 1];
      shownSinceSeparator = false;
    } else if (entry.Visible) {
      shownSinceSeparator = true;
    }
  }
  return entries;
}

}  // namespace rv
