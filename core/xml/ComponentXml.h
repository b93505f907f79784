// The "Components" form: a component tree as XML.  Each object of the
// component text becomes an element named after its class with a name
// attribute, its property lines become the element's text, and its
// children nested elements:
//
//   <Components>
//   <TRVScrollBox name="">
//   Left = 0            (the property lines, one raw text line)
//   <TEdit name="ed1">
//   ...
//   </TEdit>
//   </TRVScrollBox>
//   </Components>
//
// The binary picture data of a TImage named BGImage is left out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/xml/Component.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlWriter.h"

namespace rv {

// Writes the "Components" element of the component into the writer.
void WriteComponent(TNorvXMLWriter& writer, const TComponent& component);

// The inverse on a component element: appends "object " + (name + ": "
// when the name attribute is not empty) + the element name, the element's
// trimmed text, each child element the same way, and "end".
void XMLNodeToDFMText(const TNorvXMLNode& node, std::vector<std::string>& lines);

// Reads a component element (a child of "Components") back into a new
// component; the classes must be registered (see ComponentText.h).
std::unique_ptr<TComponent> ReadComponentXML(const TNorvXMLNode& node);

}  // namespace rv
