// Cell references of a workbook: column letters, "B7" and "$B$7", ranges
// "A1:C9" with an optional sheet ("Sheet1!A1", "'My Sheet'!A1:B2").  Rows
// and columns are 1-based and bounded by the grid of the spreadsheet
// program, so a hostile reference never reaches an allocation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rv {

inline constexpr int MaxSheetRows = 1048576;
inline constexpr int MaxSheetColumns = 16384;

// A = 1, Z = 26, AA = 27; 0 for text that holds no column (any case, at
// most three letters).
int ColumnLettersToNumber(std::string_view letters);
// "" outside 1..MaxSheetColumns.
std::string ColumnNumberToLetters(int column);

struct TCellRef {
  int Row = 0;
  int Column = 0;
};
// "B7", "$B$7"; nullopt when it is no reference inside the grid.
std::optional<TCellRef> ParseCellRef(std::string_view text);
std::string CellRefText(int row, int column);

struct TRangeRef {
  std::string Sheet;  // as written, quotes removed; empty when none given
  TCellRef First;
  TCellRef Last;
};
// "A1", "A1:B9", "Sheet1!A1:B9", "'My Sheet'!$A$1", whole rows "1:3";
// nullopt when the text is no range.
std::optional<TRangeRef> ParseRangeRef(std::string_view text);

// The sheet name as a formula writes it: quoted ('It''s') when it holds
// anything but letters, digits, "_" and "." or starts with a digit.
std::string QuoteSheetName(std::string_view name);

}  // namespace rv
