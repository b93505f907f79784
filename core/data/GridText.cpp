#include "core/data/GridText.h"

#include "core/data/DataGridBytes.h"

namespace rv {

std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  SplitItemsInto(text, items);
  return items;
}

void SplitItemsInto(std::string_view text, std::vector<std::string>& items) {
  std::size_t n = 0;
  const auto put = [&](std::string_view item) {
    if (n < items.size())
      items[n].assign(item);
    else
      items.emplace_back(item);
    ++n;
  };
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t p = text.find(kItemSep, start);
    if (p == std::string_view::npos) {
      put(text.substr(start));
      break;
    }
    put(text.substr(start, p - start));
    start = p + 1;
  }
  items.resize(n);
}

}  // namespace rv
