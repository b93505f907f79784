// The smallest workbook package the layer opens: one empty worksheet, no
// styles or shared strings of its own.  Writers that build a workbook from
// nothing start from these bytes.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The package of a workbook whose one worksheet is named sheetName, a plain
// name that SheetNameProblem accepts and that needs no XML escaping.
std::string BlankWorkbookBytes(std::string_view sheetName);

}  // namespace rv
