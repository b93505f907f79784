// The XML DOM: TNorvXMLNode (a TvknNode with attributes, text and a node
// type), TNorvXMLDom (the document node, which also keeps the values of
// the XML declaration), simple path queries and the DOM block with which a
// document travels inside a stream.  The reader (XmlReader.h) builds DOMs;
// they can also be built by hand.
//
// Path syntax: Step { "/" Step }, Step = Name [ "[" Item { ";" Item } "]" ],
// Item = attribute=value (a filter, compared ignoring case) or a whole
// number (the 0-based index among the matches under each parent).  For
// example "Products/Product[kind=x;1]/Price".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/TreeNode.h"
#include "core/xml/XmlAttributes.h"
#include "platform/stream/Stream.h"

namespace rv {

class TNorvXMLWriter;

// Documents, DOM copies and DOM writes nest at most this deep; deeper input
// raises instead of exhausting the stack.
inline constexpr int MaxXMLDepth = 256;

enum TNorvXMLNodeType : std::uint8_t {
  ntDocument = 0,       // a node created directly (the document node)
  ntElement = 1,
  ntComment = 2,        // named "Comment"
  ntProcessing = 3,     // named "Comment", text "target|instruction"
};

class TNorvXMLNode;

// A list of nodes that does not own them.
class TNorvXMLNodeList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  TNorvXMLNode* GetItem(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  void Clear() { items_.clear(); }
  void Add(TNorvXMLNode* node) { items_.push_back(node); }
  std::vector<TNorvXMLNode*>& Items() { return items_; }

private:
  std::vector<TNorvXMLNode*> items_;
};

// One step of a path.
struct TXPathNode {
  std::string Name;
  TNorvXMLAttributeList Filters;
  int Index = -1;  // -1: every match
};
using TXPathList = std::vector<TXPathNode>;

// Parses a path; a filter with a blank attribute name raises
// "Attribute Name cannot be blank".
TXPathList ParseXPath(std::string_view path);

using TNorvXMLNodeFilter = std::function<bool(const TNorvXMLNode&)>;

class TNorvXMLNode : public TvknNode {
public:
  explicit TNorvXMLNode(std::string name = {}, std::intptr_t data = 0, bool ownsData = false);
  ~TNorvXMLNode() override;

  // Nodes come from the node blocks (NodeArena.h): a document the reader
  // builds under an arena scope lies in a few slabs.
  static void* operator new(std::size_t bytes) { return NodeBlockAllocate(bytes); }
  static void operator delete(void* block) noexcept { NodeBlockFree(block); }

  // First, so that it fits into the padding behind the base's members.
  std::uint8_t NodeType = ntDocument;
  TNorvXMLAttributeList Attributes;
  std::string Text;

  // Empties the attributes, then the node itself.
  void Clear() override;
  // A deep copy of source: name, data, attributes, trimmed text, node type
  // and every child.  Raises ENorvXMLError for trees deeper than
  // MaxXMLDepth.
  virtual void Assign(const TNorvXMLNode& source);

  // Appends a child element without attributes or text and returns it.
  TNorvXMLNode* AddElement(std::string_view name);
  // Always appends (no check for an existing name).
  int AddAttribute(std::string_view name, std::string value);
  // Appends a child element (a copy of the attributes, which may be
  // nullptr) and returns it.
  TNorvXMLNode* AddElement(std::string_view name, const TNorvXMLAttributeList* attributes, std::string text);
  // The same taking the attributes over (the reader's path).
  TNorvXMLNode* AddElementMove(std::string_view name, TNorvXMLAttributeList&& attributes, std::string text);
  TNorvXMLNode* AddComment(std::string text);
  TNorvXMLNode* AddProcessingInstruction(std::string_view target, std::string_view instruction);

  // The first attribute of that name (ignoring case), else def.
  std::string GetAttribute(std::string_view name, std::string_view def = {}) const;
  bool HasAttribute(std::string_view name) const { return Attributes.FindAttribute(name) != nullptr; }
  TNorvXMLAttribute* FindAttribute(std::string_view name) { return Attributes.FindAttribute(name); }
  const TNorvXMLAttribute* FindAttribute(std::string_view name) const { return Attributes.FindAttribute(name); }
  const TNorvXMLAttribute& GetAttributeItem(int index) const { return Attributes.GetItem(index); }
  int AttributeCount() const { return Attributes.Count(); }
  // Read tolerantly ("." or "," as the decimal separator); def when the
  // attribute is missing or no number.
  double GetAttributeFloat(std::string_view name, double def) const;
  // Missing or empty: def; "true", "yes", "t", "y" or "1" (ignoring case):
  // true; anything else false.
  bool GetAttributeBool(std::string_view name, bool def) const;

  std::string GetText() const;
  int GetTextAsInteger() const;
  // The trimmed text of a comment node, "" for other nodes.
  std::string GetCommentText() const;

  // The child as an XML node (nullptr for a plain TvknNode child); raises
  // EListError outside 0..ChildCount()-1.
  TNorvXMLNode* GetChildNode(int index) const;
  // The first child of that name, ignoring case.
  TNorvXMLNode* FindChild(std::string_view name) const;
  bool IsNamed(std::string_view name) const;

  // The nodes the path selects, in document order.  list (when given) gets
  // them; when nothing matches the answer is 0 and list stays as it was.  A
  // path without steps selects this node.
  int SelectNodes(std::string_view path, TNorvXMLNodeList* list) const;
  TNorvXMLNode* SelectNode(std::string_view path) const;
  std::string SelectNodeText(std::string_view path) const;

  // Writes the node and its subtree; a filter that answers false for a node
  // leaves it and its subtree out.
  void WriteTo(TNorvXMLWriter& writer, const TNorvXMLNodeFilter& filter = {}) const;
  // Sorts the attributes of every descendant by name and the children of
  // every node by type, name, text and attributes.
  void SortTree();

private:
  TNorvXMLNode(TNameTag tag, std::string_view name, bool ownsData);

  void AssignAt(const TNorvXMLNode& source, int depth);
  void WriteAt(TNorvXMLWriter& writer, const TNorvXMLNodeFilter& filter, int depth) const;
  void SortAt(int depth);
};

class TNorvXMLDom : public TNorvXMLNode {
public:
  explicit TNorvXMLDom(std::string name = "Root", std::intptr_t data = 0, bool ownsData = true);

  // The values of the XML declaration last read into the document.
  bool Standalone = false;
  std::string Encoding;
  std::string Version;

  // Also copies the declaration values when source is a document.
  void Assign(const TNorvXMLNode& source) override;
  // The document element (the first child as an XML node), or nullptr.
  TNorvXMLNode* DocumentElement() const;

  // The DOM block: int32 Compressed (0: the body is the XML text; other:
  // zlib data), int32 XMLSize, int32 StoredSize, the body.  The XML text is
  // the writer's document (UTF-8, CR LF) of the document element.  Raises
  // ENorvXMLError when there is no document element.
  void SaveToStream(TStream& stream, std::int32_t compressed, const TNorvXMLNodeFilter& filter = {}) const;
  // Reads one block and leaves the stream right after it.  Sizes are
  // checked against the bytes that remain (EStreamError); reader and zlib
  // errors pass on.  The document is named "#doc".
  void LoadFromStream(TStream& stream);
};

}  // namespace rv
