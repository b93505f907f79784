// Pieces shared by the data-grid XML and the product-grid XML.  The lines are
// Windows-1252 text like every string of the system; GridXMLToUtf8 gives the
// document as the UTF-8 bytes its declaration names, for files and the wire.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/data/RVConstants.h"

namespace rv {

// The declaration line both forms begin with (a blank before "?>").
inline constexpr std::string_view kGridXMLDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// A valid XML element name made from a table and field name: bytes other than
// ASCII letters, digits, '_', '-' and '.' become '_', and a name that would
// not begin with a letter or '_' gets a leading '_'.
std::string GridXMLElementName(std::string_view name);

// A cell's text as XML shows it: a dtDateTime cell holding a number becomes
// "YYYY-MM-DD HH:NN:SS"; everything else stays as it is.
std::string XMLCellText(TRVDataType type, std::string_view text);

// The lines joined by CR LF, converted to UTF-8.
std::string GridXMLToUtf8(const std::vector<std::string>& lines);

}  // namespace rv
