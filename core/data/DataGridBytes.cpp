/*
 * Rejects or blanks the bytes that would split a row, and trims text as a view into the caller's
 * own bytes.
 */
#include "core/data/DataGridBytes.h"

#include "core/data/DataGridErrors.h"

namespace rv {

void CheckCellValue(std::string_view value, std::string_view what) {
  if (HasRowSeparator(value))
    throw EDataGridError(std::string(what) +
                         ": the value holds a row separator byte ($1E or $1F), which the grid cannot store");
}

std::string BlankRowSeparators(std::string_view value) {
  std::string s(value);
  for (char& c : s)
    if (c == kValueEnd || c == kRowEnd) c = ' ';
  return s;
}

std::string_view TrimControl(std::string_view s) {
  // Without the unsigned casts, $AC and $B6 would be negative where char is signed, count as <= '
  // ' and be trimmed away.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace rv
