// Walking the element children of a sheet XML node: every reader of the
// sheet's parts goes through its children the same way, comments and other
// node kinds skipped.
#pragma once

#include <string_view>

#include "core/xml/XmlDom.h"

namespace rv {

// f(child) for every element child of node, in document order.
template <class F>
void ForEachElement(const TNorvXMLNode& node, F f) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (child && child->NodeType == ntElement) f(*child);
  }
}

// The same for the children of that name (ignoring case).
template <class F>
void ForEachElementNamed(const TNorvXMLNode& node, std::string_view name, F f) {
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed(name)) f(child);
  });
}

}  // namespace rv
