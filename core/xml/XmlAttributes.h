// Attributes of XML elements, the parser of attribute texts, and the check
// of element and attribute names that every writing path applies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Variant.h"
#include "core/xml/NodeArena.h"
#include "core/xml/XmlEntities.h"

namespace rv {

// The skip value that makes AddAttribute add an attribute whatever its value.
inline constexpr std::string_view XMLAlwaysWriteAttribute = "~XML_ALWAYS_WRITE_ATTRIBUTE";

// True when the 1252 text is an XML name (prefixes with ":" included).
bool IsValidXMLName(std::string_view name);
// Raises ENorvXMLError naming the kind ("element", "attribute") when the
// name is not an XML name: names that come from data are refused rather
// than written into a document that no parser could read.
void CheckXMLName(std::string_view name, const char* kind);

struct TNorvXMLAttribute {
  std::string Value;
  std::string Name;
  // Name="value" with the value escaped for attributes; the name is checked.
  std::string AsText() const;
  void AppendText(std::string& out) const;
};

// The array of an attribute list; it comes from the node blocks
// (NodeArena.h) like the nodes that carry it.
using TNorvXMLAttributeVector = std::vector<TNorvXMLAttribute, TNodeAllocator<TNorvXMLAttribute>>;

// The attributes of one element in document order; names may repeat.
class TNorvXMLAttributeList {
public:
  // -1 and nothing added when value equals skipValue (ignoring case);
  // otherwise the trimmed name (a blank one raises "Attribute Name cannot be
  // blank") and the value are appended and the index answered.
  int AddAttribute(std::string_view name, std::string value, std::string_view skipValue = XMLAlwaysWriteAttribute);
  void AssignFrom(const TNorvXMLAttributeList& list) { items_ = list.items_; }
  // The first attribute of that name, ignoring case; nullptr when absent.
  const TNorvXMLAttribute* FindAttribute(std::string_view name) const;
  TNorvXMLAttribute* FindAttribute(std::string_view name);
  // Its value, "" when absent.
  std::string GetValue(std::string_view name) const;
  // Raises EListError (core/base) outside 0..Count()-1.
  const TNorvXMLAttribute& GetItem(int index) const;
  TNorvXMLAttribute& GetItem(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }
  TNorvXMLAttributeVector& Items() { return items_; }
  const TNorvXMLAttributeVector& Items() const { return items_; }

private:
  TNorvXMLAttributeVector items_;
};

// Parses the attributes of a tag's text (the name first, then name="value"
// or name='value' pairs; blanks around "=" allowed).  The values are
// decoded with entities when a table is given.  An incomplete pair and a
// value without quotation marks end the scan.  list must be empty on entry
// (an existing list raises "Attribute Lists must be nil when passed into
// CreateAttributeList"); it is made on the first pair, so a tag without
// attributes answers false and leaves it empty.
bool CreateAttributeList(std::unique_ptr<TNorvXMLAttributeList>& list, std::string_view tagText,
                         const TNorvXMLIdentityList* entities);
// The same into a given list (emptied first), for callers that reuse one.
bool ParseAttributes(std::string_view tagText, const TNorvXMLIdentityList* entities, TNorvXMLAttributeList& list);

// Name="value" with the value's text escaped for attributes; the name is
// checked.  Booleans are True or False, numbers use "." and the shortest
// form that reads back exactly.
std::string XMLFormatAttribute(std::string_view name, std::string_view value);
inline std::string XMLFormatAttribute(std::string_view name, const char* value) {
  return XMLFormatAttribute(name, std::string_view(value));
}
inline std::string XMLFormatAttribute(std::string_view name, const std::string& value) {
  return XMLFormatAttribute(name, std::string_view(value));
}
std::string XMLFormatAttribute(std::string_view name, std::int64_t value);
inline std::string XMLFormatAttribute(std::string_view name, int value) {
  return XMLFormatAttribute(name, static_cast<std::int64_t>(value));
}
std::string XMLFormatAttribute(std::string_view name, double value);
std::string XMLFormatAttribute(std::string_view name, bool value);
// Any of the above from a variant; an empty one gives name="".
std::string XMLFormatAttribute(std::string_view name, const TVariant& value);

}  // namespace rv
