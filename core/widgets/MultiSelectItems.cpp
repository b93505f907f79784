/*
 * Turns option lines into shown names and stored values, and translates between a delimited text
 * and one flag per row. Reading and writing both go through MultiSelectValue, so they agree on
 * what a row stands for.
 */
#include "core/widgets/MultiSelectItems.h"

#include <algorithm>

#include "core/base/TextFields.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string MultiSelectRowText(std::string_view item, bool nameValue) {
  // With name/value lines "A=B=3" shows "A=B" and stands for "3"; a line without "=" serves as
  // both.
  const std::size_t eq = item.rfind('=');
  return std::string(nameValue && eq != std::string_view::npos ? item.substr(0, eq) : item);
}

std::string MultiSelectValue(std::string_view item, bool nameValue) {
  const std::size_t eq = item.rfind('=');
  return std::string(nameValue && eq != std::string_view::npos ? item.substr(eq + 1) : item);
}

std::vector<bool> MultiSelectCheckedRows(const std::vector<std::string>& items, bool nameValue,
                                         std::string_view text, std::string_view delimiter) {
  std::vector<std::string> values;
  Norv_StrToStrings(text, delimiter, values);
  std::vector<bool> checked;
  // Rows sharing a value are ticked together, and a value in text that matches no row ticks
  // nothing.
  for (const std::string& item : items) checked.push_back(Norv_TextInArray(MultiSelectValue(item, nameValue), values));
  return checked;
}

std::string MultiSelectCheckedText(const std::vector<std::string>& items, bool nameValue,
                                   const std::vector<bool>& checked, std::string_view delimiter) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < checked.size(); ++i)
    if (checked[i]) text += MultiSelectValue(items[i], nameValue) + std::string(delimiter);
  // Values 1 and 3 with ";" build "1;3;", cut to "1;3". The test keeps the unsigned size from
  // wrapping below zero when nothing is checked.
  if (!text.empty()) text.resize(text.size() - delimiter.size());
  return text;
}

TMultiSelectSize MultiSelectClientSize(const std::vector<int>& rowWidths, int maxRows, int itemHeight) {
  TMultiSelectSize size;
  size.ClientWidth = 60;
  for (int w : rowWidths) size.ClientWidth = std::max(size.ClientWidth, w + 60);
  // 12 rows, a maxRows of 8 and a height of 16 give 8 * 16 + 2 = 130.
  size.ClientHeight = std::min(static_cast<int>(rowWidths.size()), maxRows) * itemHeight + 2;
  return size;
}

}  // namespace rv
