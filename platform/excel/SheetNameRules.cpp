/*
 * Checks worksheet names and derives free ones. The name's own form is tested first and its clash
 * with the other sheets last, so UniqueSheetName can run the same check against an empty list,
 * refuse a bad name, and then number its way past duplicates.
 */
#include "platform/excel/SheetNameRules.h"

#include "platform/excel/ExcelError.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// A self of -1 matches no index, so every sheet is compared.
bool Taken(std::string_view name, const std::vector<std::string>& others, int self) {
  for (std::size_t i = 0; i < others.size(); ++i)
    if (static_cast<int>(i) != self && SameText(others[i], name)) return true;
  return false;
}

}  // namespace

std::string SheetNameProblem(std::string_view name, const std::vector<std::string>& others, int self) {
  // This test must stay ahead of front() and back(), which need at least one character.
  if (name.empty()) return "a sheet name cannot be empty";
  if (name.size() > MaxSheetNameLength) return "a sheet name has at most 31 characters";
  if (name.find_first_of("[]:*?/\\") != std::string_view::npos) return "a sheet name cannot hold any of [ ] : * ? / \\";
  if (name.front() == '\'' || name.back() == '\'') return "a sheet name cannot begin or end with an apostrophe";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "a sheet name cannot hold control characters";
  if (SameText(name, "History")) return "\"History\" is reserved";
  if (Taken(name, others, self)) return "a sheet named \"" + std::string(name) + "\" exists";
  return {};
}

std::string UniqueSheetName(std::string_view name, const std::vector<std::string>& others, int self) {
  const std::string base(name.substr(0, MaxSheetNameLength));
  std::string problem = SheetNameProblem(base, {}, -1);
  if (!problem.empty()) throw EExcelError("sheet name \"" + base + "\" refused: " + problem);
  if (!Taken(base, others, self)) return base;
  for (int n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The base shrinks as the number grows: a 31-character name keeps 27 characters before " (2)"
    // and 26 before " (10)", so the result fits the limit.
    std::string cut = base.substr(0, MaxSheetNameLength - suffix.size());
    while (!cut.empty() && cut.back() == '\'') cut.pop_back();
    const std::string candidate = cut + suffix;
    if (!Taken(candidate, others, self)) return candidate;
  }
}

}  // namespace rv
