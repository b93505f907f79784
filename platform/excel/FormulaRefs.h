// Sheet references inside formula texts: what renaming or deleting a sheet
// does to every formula and defined name that names it.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// Rewrites every reference to sheet oldName (ignoring case, quoted or not)
// outside string literals: to newName (quoted as needed) when given, else
// to "#REF!" as for a deleted sheet.  Texts are those of the part (UTF-8).
std::string RewriteSheetRefs(std::string_view formula, std::string_view oldName, const std::string* newName);

}  // namespace rv
