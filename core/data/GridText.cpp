/*
 * Splits a cell's text into items at the separator and writes single items back, ending each with
 * a separator. SetItemInCell appends directly when it can and otherwise splits, changes and
 * rebuilds the cell.
 */
#include "core/data/GridText.h"

#include <algorithm>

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
  // A separator at the end adds no empty item, but two in a row do: a, $B6, $B6, b gives three
  // items.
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

void SetItemInCell(std::string& cell, std::string_view text, int item, std::string_view nullText) {
  const std::string_view current = TrimControl(cell);
  if (current.empty() || current.back() == kItemSep) {
    // Every item already followed by $B6 and the new one behind them (items
    // filled in order, as importers and loads do): append, padding with
    // null items, without splitting the cell.
    const auto have = static_cast<int>(std::count(current.begin(), current.end(), kItemSep));
    // Items count from 1. With one item present and item 4 wanted, two null items go in before the
    // text.
    if (item > have) {
      if (current.size() != cell.size()) cell = std::string(current);
      for (int i = have; i < item - 1; ++i) {
        cell += nullText;
        cell += kItemSep;
      }
      cell += text;
      cell += kItemSep;
      return;
    }
  }
  // The items are copied out before cell is cleared, because current only views its text.
  std::vector<std::string> items = SplitItems(current);
  if (static_cast<int>(items.size()) < item) items.resize(item, std::string(nullText));
  items[item - 1].assign(text);
  cell.clear();
  for (const auto& s : items) {
    cell += s;
    cell += kItemSep;
  }
}

}  // namespace rv
