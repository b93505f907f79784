/*
 * Picks the unexpired, undismissed news items, sorts them by line and lets the first one with
 * pop-ups left pop up.
 */
#include "client/NewsPopups.h"

#include <algorithm>

namespace rv {

TNewsListing ListNews(const std::vector<TNewsItem>& items, std::map<std::string, int>& newsRead, TDateTime now) {
  TNewsListing listing;
  std::vector<int> left;  // pop-ups left per listed item
  std::vector<TNewsItem> listed;
  for (const TNewsItem& item : items) {
    if (item.Timeout == 0 || item.Timeout <= now) continue;
    const auto known = newsRead.find(item.Title);
    if (known == newsRead.end()) {
      newsRead[item.Title] = item.Popup;
      listing.Changed = true;
    } else if (known->second < 0) {
      continue;  // dismissed
    }
    listed.push_back(item);
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const TNewsItem& a, const TNewsItem& b) { return a.Line < b.Line; });
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The title is the key, so items with the same title share one count. It drops from 1 to 0,
    // never to -1, so an item that used up its pop-ups is still listed.
    int& count = newsRead[listed[i].Title];
    if (listing.PopupIndex < 0 && count >= 1) {
      listing.PopupIndex = static_cast<int>(i);
      --count;
      listing.Changed = true;
    }
  }
  listing.Lines = std::move(listed);
  return listing;
}

}  // namespace rv
