// Which news items the log-on form lists and which one pops up, with the
// pop-ups left per item as "newsread.bin" keeps them (title = pop-ups left,
// -1 for a dismissed item).
//
// Only the item that pops up counts down: one pops up per showing, so an
// item that waits behind another keeps its own pop-ups.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

struct TNewsItem {
  std::string Title;
  std::string Line;       // the text of its line (date and title); lines sort by it
  int Popup = 0;          // the item's POPUP count
  TDateTime Timeout = 0;  // 0: not set
};

struct TNewsListing {
  std::vector<TNewsItem> Lines;  // sorted
  int PopupIndex = -1;           // the line that pops up; -1 none
  bool Changed = false;          // newsRead must be saved
};

// Lists items (a TIMEOUT set and after now) against newsRead, which it
// updates.
TNewsListing ListNews(const std::vector<TNewsItem>& items, std::map<std::string, int>& newsRead, TDateTime now);

}  // namespace rv
