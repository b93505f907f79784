// Which separators of one menu show: the rule that keeps a menu from
// starting or ending with a separator and two separators from meeting,
// whatever entries are hidden.  Menus never collapse their separators by
// themselves, so this rule alone decides and can be checked without menus.
#pragma once

#include <vector>

namespace rv {

struct TMenuEntryState {
  bool Separator = false;
  bool Visible = true;
};

// The entries with each separator's Visible decided: a separator shows
// when a visible entry came since the previous separator and a visible
// entry (not a separator) follows anywhere later in the menu.  Other
// entries come back unchanged.
std::vector<TMenuEntryState> DecideSeparators(std::vector<TMenuEntryState> entries);

}  // namespace rv
