#include "core/data/GridText.h"

#include "core/data/DataGridBytes.h"

namespace rv {

std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t p = text.find(kItemSep, start);
    if (p == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      break;
    }
    items.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
  return items;
}

}  // namespace rv
