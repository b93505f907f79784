// The XML of package parts: parsed into pugixml documents that keep every
// element, attribute, namespace prefix and byte of UTF-8 text they do not
// change, and written back raw (no indents, no added line breaks).  Texts
// cross to the API as Windows-1252 here and nowhere else.
#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

// Parses a part; raises EExcelError naming the part when it is not
// well-formed.
std::unique_ptr<pugi::xml_document> ParsePart(std::string_view bytes, const std::string& partName);
// The part's bytes as the package stores them.
std::string WritePart(const pugi::xml_document& doc);

// The local name of an element or attribute ("r:id" -> "id").
std::string_view LocalName(const char* qualified);
// The first child whose local name is local (any prefix).
pugi::xml_node Child(pugi::xml_node parent, std::string_view local);
// The child, appended with the parent's own prefix when it is missing.
pugi::xml_node ChildOrAdd(pugi::xml_node parent, std::string_view local);
// The child named local, made at its place when create is set: order lists
// the local names of the parent's children in the order the schema wants
// ("extLst" last); alternate content counts as the element it holds.
pugi::xml_node OrderedChild(pugi::xml_node parent, std::string_view local, std::initializer_list<const char*> order, bool create);
// The element's own prefix with the colon ("x:" or "").
std::string PrefixOf(pugi::xml_node node);
// The attribute whose local name is local (any prefix).
pugi::xml_attribute Attr(pugi::xml_node node, std::string_view local);
// Sets an attribute, adding it when missing.
void SetAttr(pugi::xml_node node, const char* name, std::string_view value);

// UTF-8 of the part to the API's 1252 text and back.
std::string PartTextTo1252(std::string_view utf8);
std::string Text1252ToPart(std::string_view text1252);
// Cell texts: characters XML cannot carry (the control characters but tab,
// LF and CR) travel as "_xHHHH_", and a literal "_xHHHH_" in the text gets
// its "_" escaped as "_x005F_", as the format defines.
std::string CellTextToPart(std::string_view text1252);
std::string CellTextFromPart(std::string_view utf8);
// Drawing texts have no such escape: the control characters are left out.
std::string ShapeTextToPart(std::string_view text1252);

}  // namespace rv
