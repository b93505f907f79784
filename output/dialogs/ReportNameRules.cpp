/*
 * Decides from plain strings and list rows whether a typed report name may be taken, without
 * touching a window. RowClashes holds the comparison for each mode, and ReportNameAcceptable
 * applies it to the rows that matter in that mode.
 */
#include "output/dialogs/ReportNameRules.h"

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

bool IsReportNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-';
}

std::string StripLeadingBlanks(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(name.substr(first));
}

std::string ReportNameOfRow(std::string_view row) {
  const std::size_t colon = row.find(':');
  // Only the first colon cuts: "3: Sales: East" gives "Sales: East". A row without a colon comes
  // back untrimmed.
  return colon == std::string_view::npos ? std::string(row) : Trim(row.substr(colon + 1));
}

bool RowClashes(TReportNameMode mode, std::string_view row, std::string_view name) {
  if (mode == rnmCreate) return SameText(Trim(row), Trim(name));
  // Unlike creating, renaming compares exactly, so changing "Sales" to "sales" is no clash.
  if (mode == rnmRename) return ReportNameOfRow(row) == name;
  return false;
}

bool ReportNameAcceptable(TReportNameMode mode, const std::vector<std::string>& rows, int selected,
                          std::string_view name, bool wasEnabled) {
  if (name.empty()) return false;
  if (mode == rnmCreate) {
    for (const std::string& row : rows)
      if (RowClashes(mode, row, name)) return false;
    return true;
  }
  if (mode == rnmRename) {
    // An index past the end counts as no selection too.
    if (selected < 0 || selected >= static_cast<int>(rows.size())) return wasEnabled;
    return !RowClashes(mode, rows[static_cast<std::size_t>(selected)], name);
  }
  return wasEnabled;
}

}  // namespace rv
