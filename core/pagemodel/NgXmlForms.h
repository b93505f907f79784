// The shared pieces of the page model's XML forms: numbers (3 decimals,
// shortest form; read tolerantly, old files may hold "8,5"), points,
// rectangles, and the creation of an object from its element.
#pragma once

#include <memory>
#include <string>

#include "core/xml/XmlDom.h"
#include "core/pagemodel/NgGraphicsObject.h"

namespace rv {

// The value rounded to 3 decimals (halves to even) in the shortest form:
// 8.5 gives "8.5", 1 gives "1".
std::string NgNumberText(double value);
// Raises EConvertError for a text that is no number.
double NgTextNumber(const std::string& text);

// Calls read(child) for every element child of node, in document order.
template <typename F> void ForEachChild(const TNorvXMLNode& node, F read) {
  for (int i = 0; i < node.ChildCount(); ++i)
    if (const TNorvXMLNode* child = node.GetChildNode(i)) read(*child);
}

void WriteXMLPoint(TNorvXMLWriter& writer, const std::string& name, const TNgPoint& p);
void WriteXMLRect(TNorvXMLWriter& writer, const std::string& name, const TNgRect& r);
// Raise ENgError "Invalid TNgPoint Node in XML" / "Invalid TNgRect Node in
// XML" when the Type attribute is not the record's.
TNgPoint ReadXMLPoint(const TNorvXMLNode& node);
TNgRect ReadXMLRect(const TNorvXMLNode& node);

// A new object read from its element, or null for an element that names no
// object kind ("TNgSingleLine", "TNgText", "TNgBox", "TNgEllipse",
// "TNgCorelShape", "TNgPolyShape", "TNgBitmap", ignoring case).
std::unique_ptr<TNgGraphicsObject> LoadObjectFromXML(const TNorvXMLNode& node,
                                                     const TNgXMLLoadOptions& options);

}  // namespace rv
