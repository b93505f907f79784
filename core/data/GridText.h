// Multi-item cell texts: the items of a cell are separated by $B6.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The $B6-separated items of a text: none for the empty text, and a trailing
// $B6 gives no extra item.
std::vector<std::string> SplitItems(std::string_view text);
// The same items written over those of items (reusing their room), the
// list cut or grown to their number.
void SplitItemsInto(std::string_view text, std::vector<std::string>& items);
// Makes text the item-th (item >= 1) item of cell: the cell is trimmed of
// control bytes, missing items before it are padded with nullText, and the
// result is every item followed by $B6.
void SetItemInCell(std::string& cell, std::string_view text, int item, std::string_view nullText);

}  // namespace rv
