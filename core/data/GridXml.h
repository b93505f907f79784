// Pieces shared by the data-grid XML and the product-grid XML.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The declaration line both forms begin with (a blank before "?>").
inline constexpr std::string_view kGridXMLDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// A valid XML element name made from a table and field name: bytes other than
// ASCII letters, digits, '_', '-' and '.' become '_', and a name that would
// not begin with a letter or '_' gets a leading '_'.
std::string GridXMLElementName(std::string_view name);

// Element text and attribute values with the XML entities.
std::string GridXMLEscapeText(std::string_view text);
std::string GridXMLEscapeAttr(std::string_view text);

}  // namespace rv
