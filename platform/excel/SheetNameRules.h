// The rules the spreadsheet program applies to worksheet names; a name that
// breaks them makes a workbook it refuses to open, so every name this layer
// writes passes here first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

inline constexpr std::size_t MaxSheetNameLength = 31;

// "" when name may stand beside others (compared ignoring case, except the
// sheet at index self, -1 for none); else why not.
std::string SheetNameProblem(std::string_view name, const std::vector<std::string>& others, int self = -1);
// name, else name cut to fit with " (2)", " (3)", ... until free.  The
// wanted name is first cut to 31 characters; raises EExcelError when the
// name itself is refused (a bad character, empty, "History").
std::string UniqueSheetName(std::string_view name, const std::vector<std::string>& others, int self = -1);

}  // namespace rv
