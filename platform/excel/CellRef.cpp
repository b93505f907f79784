/*
 * Converts between reference text and 1-based grid positions. Parsing rests on two cursor helpers,
 * TakeColumn and TakeRow, which read an optional $ and then letters or digits, and move the
 * position only on success. They report failure as 0, which the public parsers turn into nullopt.
 * ParseRangeRef adds sheet prefixes, whole rows and whole columns, and QuoteSheetName goes back
 * from a plain name to formula text.
 */
#include "platform/excel/CellRef.h"

#include "platform/text/AsciiCase.h"

namespace rv {

int ColumnLettersToNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    const char u = AsciiUpper(c);
    if (u < 'A' || u > 'Z') return 0;
    // Base 26 with digits 1 to 26 and no zero: AB gives 1 * 26 + 2 = 28, and XFD gives 16384, the
    // last column.
    n = n * 26 + (u - 'A' + 1);
  }
  // Three letters can still overshoot the grid: ZZZ is 18278 and becomes 0.
  return n <= MaxSheetColumns ? n : 0;
}

std::string ColumnNumberToLetters(int column) {
  if (column < 1 || column > MaxSheetColumns) return {};
  std::string s;
  while (column > 0) {
    // Subtracting 1 first makes up for the missing zero digit: 28 gives B, then 27 / 26 = 1 gives
    // A, so AB.
    const int r = (column - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + r));
    column = (column - 1) / 26;
  }
  return s;
}

namespace {

// Reads [$]letters at pos; 0 when none.
int TakeColumn(std::string_view t, std::size_t& pos) {
  std::size_t p = pos;
  if (p < t.size() && t[p] == '$') ++p;
  const std::size_t start = p;
  while (p < t.size() && p - start < 4 && ((t[p] >= 'A' && t[p] <= 'Z') || (t[p] >= 'a' && t[p] <= 'z'))) ++p;
  // Up to four letters were taken, one more than a column can have, so ABCD1 is refused here
  // instead of being cut to ABC.
  const int col = ColumnLettersToNumber(t.substr(start, p - start));
  if (col) pos = p;
  return col;
}

// Reads [$]digits at pos; 0 when none or outside the grid.
int TakeRow(std::string_view t, std::size_t& pos) {
  std::size_t p = pos;
  if (p < t.size() && t[p] == '$') ++p;
  long long row = 0;
  const std::size_t start = p;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9' && p - start < 8) row = row * 10 + (t[p++] - '0');
  if (p == start || (p < t.size() && t[p] >= '0' && t[p] <= '9') || row < 1 || row > MaxSheetRows) return 0;
  pos = p;
  return static_cast<int>(row);
}

}  // namespace

std::optional<TCellRef> ParseCellRef(std::string_view text) {
  std::size_t pos = 0;
  const int col = TakeColumn(text, pos);
  if (!col) return std::nullopt;
  const int row = TakeRow(text, pos);
  if (!row || pos != text.size()) return std::nullopt;
  return TCellRef{row, col};
}

std::string CellRefText(int row, int column) { return ColumnNumberToLetters(column) + std::to_string(row); }

std::optional<TRangeRef> ParseRangeRef(std::string_view text) {
  TRangeRef r;
  // The last ! is the separator, so a quoted sheet name may itself contain one.
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view sheet = text.substr(0, bang);
    while (!sheet.empty() && sheet.front() == ' ') sheet.remove_prefix(1);
    while (!sheet.empty() && sheet.back() == ' ') sheet.remove_suffix(1);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      for (std::size_t i = 0; i < sheet.size(); ++i) {
        r.Sheet += sheet[i];
        if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
      }
    } else {
      r.Sheet = std::string(sheet);
    }
    if (r.Sheet.empty()) return std::nullopt;
    text = text.substr(bang + 1);
  }
  const std::size_t colon = text.find(':');
  const std::string_view a = text.substr(0, colon);
  const std::string_view b = colon == std::string_view::npos ? a : text.substr(colon + 1);
  // An open side expands to the edge of the grid, and last says which edge: 1:3 ends at row 3,
  // column 16384, and C:C runs from row 1 to row 1048576.
  const auto one = [](std::string_view t, TCellRef& out, bool last) {
    if (auto c = ParseCellRef(t)) {
      out = *c;
      return true;
    }
    std::size_t pos = 0;
    if (const int row = TakeRow(t, pos); row && pos == t.size()) {  // a whole row
      out = {row, last ? MaxSheetColumns : 1};
      return true;
    }
    pos = 0;
    if (const int col = TakeColumn(t, pos); col && pos == t.size()) {  // a whole column
      out = {last ? MaxSheetRows : 1, col};
      return true;
    }
    return false;
  };
  if (!one(a, r.First, false) || !one(b, r.Last, true)) return std::nullopt;
  // Without a colon, a lone 5 or C would pass as a whole row or column, so a full cell reference
  // is required.
  if (colon == std::string_view::npos && !ParseCellRef(a)) return std::nullopt;
  // Rows and columns are ordered separately, so C1:A9 becomes A1:C9.
  if (r.Last.Row < r.First.Row) std::swap(r.Last.Row, r.First.Row);
  if (r.Last.Column < r.First.Column) std::swap(r.Last.Column, r.First.Column);
  return r;
}

std::string QuoteSheetName(std::string_view name) {
  bool plain = !name.empty() && !(name.front() >= '0' && name.front() <= '9');
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                    static_cast<unsigned char>(c) >= 0x80;
    if (!ok) plain = false;
  }
  // A name that reads as a cell reference ("A1", "R1C1") needs quotes too.
  if (plain && ParseCellRef(name)) plain = false;
  if (plain) return std::string(name);
  std::string q = "'";
  for (char c : name) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}

}  // namespace rv
