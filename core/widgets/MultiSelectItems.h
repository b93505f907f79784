// The option lines of a multi-select field, without widgets.  An option is
// either a value that shows as itself or, with name/value lines, "Name=Value"
// that shows Name and stands for Value (cut at the last "=").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

std::string MultiSelectRowText(std::string_view item, bool nameValue);
std::string MultiSelectValue(std::string_view item, bool nameValue);

// The rows whose value is among the delimited values of text, ignoring case.
std::vector<bool> MultiSelectCheckedRows(const std::vector<std::string>& items, bool nameValue,
                                         std::string_view text, std::string_view delimiter);
// The values of the checked rows in row order, each followed by the
// delimiter, the last delimiter removed.
std::string MultiSelectCheckedText(const std::vector<std::string>& items, bool nameValue,
                                   const std::vector<bool>& checked, std::string_view delimiter);

struct TMultiSelectSize {
  int ClientWidth = 0;
  int ClientHeight = 0;
};
// The drop-down's client size: the widest row + 60 (at least 60) wide, and
// the smaller of the row count and maxRows rows high, + 2.
TMultiSelectSize MultiSelectClientSize(const std::vector<int>& rowWidths, int maxRows, int itemHeight);

}  // namespace rv
