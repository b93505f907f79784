/*
 * Keeps an XML document as a tree of TNorvXMLNode objects that can be built, searched by name or
 * path, copied, sorted and written through a TNorvXMLWriter. The base TvknNode owns the children;
 * this code adds attributes, text and node type. Copying, writing and sorting each recurse with a
 * depth counter and raise once it passes MaxXMLDepth. A child may also be a plain TvknNode, so
 * code that walks children converts them through AsXml or GetChildNode and has to handle null.
 */
#include "core/xml/XmlDom.h"

#include <algorithm>
#include <typeinfo>

#include "core/xml/XmlChars.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

[[noreturn]] void TooDeep() {
  throw ENorvXMLError("XML nested deeper than " + std::to_string(MaxXMLDepth) + " levels");
}

bool ParseWholeNumber(std::string_view text, int& value) {
  return TryStrToInt(xmlchars::TrimView(text), value);
}

// Children of a node as XML nodes; plain TvknNode children count as
// element nodes without attributes or text.
// Nearly every node of a DOM is a plain TNorvXMLNode: the exact type is
// compared first, which is much cheaper than the cast's search.
const TNorvXMLNode* AsXml(const TvknNode& node) {
  if (typeid(node) == typeid(TNorvXMLNode)) return static_cast<const TNorvXMLNode*>(&node);
  // Derived classes such as TNorvXMLDom miss the exact test and are found here; a plain TvknNode
  // gives null.
  return dynamic_cast<const TNorvXMLNode*>(&node);
}

// Compares position by position, so both lists must already be sorted by name, as SortAt does
// before it sorts siblings. With three attributes against one equal one the result is 1 - 3 = -2,
// which puts the longer list first.
int CompareAttributes(const TNorvXMLAttributeList& a, const TNorvXMLAttributeList& b) {
  const int n = std::min(a.Count(), b.Count());
  for (int i = 0; i < n; ++i) {
    if (int c = CompareText(a.GetItem(i).Name, b.GetItem(i).Name)) return c;
    if (int c = CompareText(a.GetItem(i).Value, b.GetItem(i).Value)) return c;
  }
  // Equal as far as both go: the node with more attributes first.
  return b.Count() - a.Count();
}

// Sort order of siblings: node type, name, trimmed text, then attributes. Their own children are
// not looked at, so nodes that differ only below compare as equal.
int CompareNodes(const TvknNode& left, const TvknNode& right) {
  static const TNorvXMLAttributeList none;
  const TNorvXMLNode* a = AsXml(left);
  const TNorvXMLNode* b = AsXml(right);
  const int typeA = a ? static_cast<int>(a->NodeType) : static_cast<int>(ntElement);
  const int typeB = b ? static_cast<int>(b->NodeType) : static_cast<int>(ntElement);
  if (typeA != typeB) return typeA - typeB;
  if (int c = CompareText(left.Name, right.Name)) return c;
  if (int c = CompareText(a ? xmlchars::TrimView(a->Text) : std::string_view(),
                          b ? xmlchars::TrimView(b->Text) : std::string_view()))
    return c;
  return CompareAttributes(a ? a->Attributes : none, b ? b->Attributes : none);
}

}  // namespace

// --- paths ---------------------------------------------------------------

TXPathList ParseXPath(std::string_view path) {
  // For example, "A/B[x=1;2]" gives a step A with no filter and a step B with the filter x=1 and
  // Index 2.
  TXPathList steps;
  path = xmlchars::TrimView(path);
  std::size_t from = 0;
  while (from < path.size()) {
    // The path is cut at "/" before brackets are looked at, so a filter value cannot contain a
    // "/".
    std::size_t cut = path.find('/', from);
    std::string_view step = path.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from);
    from = cut == std::string_view::npos ? path.size() : cut + 1;
    const std::size_t open = step.find('[');
    TXPathNode node;
    node.Name = std::string(step.substr(0, open));
    // Blank steps are dropped, which makes "/A//B/" the same path as "A/B".
    if (xmlchars::TrimView(node.Name).empty()) continue;
    // A step with a second "[" keeps its name but gets neither filters nor index.
    if (open != std::string_view::npos && step.find('[', open + 1) == std::string_view::npos) {
      std::string_view items = step.substr(open + 1);
      if (!items.empty()) items.remove_suffix(1);  // the "]", whatever it is
      std::size_t at = 0;
      // at may equal the size, which yields one last empty item that is skipped; size + 1, set
      // after the last item, ends the loop.
      while (at <= items.size()) {
        std::size_t semi = items.find(';', at);
        std::string_view item = items.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at);
        at = semi == std::string_view::npos ? items.size() + 1 : semi + 1;
        if (xmlchars::TrimView(item).empty()) continue;
        const std::size_t eq = item.find('=');
        std::string_view left = item.substr(0, eq);
        std::string_view right = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        int index = 0;
        // Only an item with something after "=" is a filter. Otherwise the left part is tried as
        // an index, a later index replaces an earlier one, and text that is no number is ignored.
        // A filter with a blank name, as in "[=5]", raises from AddAttribute.
        if (!right.empty()) node.Filters.AddAttribute(left, std::string(right), XMLAlwaysWriteAttribute);
        else if (ParseWholeNumber(left, index)) node.Index = index;
      }
    }
    steps.push_back(std::move(node));
  }
  return steps;
}

// --- nodes ---------------------------------------------------------------

TNorvXMLNode::TNorvXMLNode(std::string name, std::intptr_t data, bool ownsData)
    : TvknNode(std::move(name), data, ownsData) {}

TNorvXMLNode::TNorvXMLNode(TNameTag tag, std::string_view name, bool ownsData)
    : TvknNode(tag, name, ownsData), NodeType(ntElement) {}

TNorvXMLNode::~TNorvXMLNode() = default;

// Text and NodeType keep their values here; AssignAt, which clears first, sets both afterwards.
void TNorvXMLNode::Clear() {
  Attributes.Clear();
  TvknNode::Clear();
}

int TNorvXMLNode::AddAttribute(std::string_view name, std::string value) {
  return Attributes.AddAttribute(name, std::move(value), XMLAlwaysWriteAttribute);
}

TNorvXMLNode* TNorvXMLNode::AddElementMove(std::string_view name, TNorvXMLAttributeList&& attributes,
                                           std::string text) {
  TNorvXMLNode* child = AddElement(name);
  // An empty list is not moved from. A filled one is taken over, so the caller must not count on
  // its contents afterwards.
  if (!attributes.Empty()) child->Attributes = std::move(attributes);
  if (!text.empty()) child->Text = std::move(text);
  return child;
}

TNorvXMLNode* TNorvXMLNode::AddElement(std::string_view name) {
  // The name is copied once, straight into the new node.
  std::unique_ptr<TNorvXMLNode> child(new TNorvXMLNode(TNameTag{}, name, OwnsData));
  // Taken before the move, which leaves child null. The pointer stays owned by this node.
  TNorvXMLNode* added = child.get();
  AppendChild(std::move(child));
  return added;
}

TNorvXMLNode* TNorvXMLNode::AddElement(std::string_view name, const TNorvXMLAttributeList* attributes,
                                       std::string text) {
  // The caller's list is copied so that it survives the move below; a null pointer means no
  // attributes.
  TNorvXMLAttributeList copy;
  if (attributes) copy.AssignFrom(*attributes);
  return AddElementMove(name, std::move(copy), std::move(text));
}

TNorvXMLNode* TNorvXMLNode::AddComment(std::string text) {
  TNorvXMLNode* node = AddElementMove("Comment", {}, std::move(text));
  // AddElementMove makes an element, so the type is changed afterwards. The node keeps the name
  // "Comment", under which name searches and sorting see it.
  node->NodeType = ntComment;
  return node;
}

TNorvXMLNode* TNorvXMLNode::AddProcessingInstruction(std::string_view target, std::string_view instruction) {
  // Target and instruction share the Text field as "target|instruction". The name is "Comment"
  // here too, so only NodeType tells the two kinds apart.
  TNorvXMLNode* node = AddElementMove("Comment", {}, std::string(target) + "|" + std::string(instruction));
  node->NodeType = ntProcessing;
  return node;
}

std::string TNorvXMLNode::GetAttribute(std::string_view name, std::string_view def) const {
  const TNorvXMLAttribute* a = Attributes.FindAttribute(name);
  // The default stands in only for a missing attribute; one that is present but empty answers "".
  return a ? a->Value : std::string(def);
}

double TNorvXMLNode::GetAttributeFloat(std::string_view name, double def) const {
  const TNorvXMLAttribute* a = Attributes.FindAttribute(name);
  double value = 0;
  // A missing attribute and one that does not parse both give the default.
  return a && TryStrToFloatTolerant(a->Value, value) ? value : def;
}

bool TNorvXMLNode::GetAttributeBool(std::string_view name, bool def) const {
  const TNorvXMLAttribute* a = Attributes.FindAttribute(name);
  // Unlike GetAttribute, an empty value counts as missing. Any other word outside the list below
  // is false, even when def is true.
  if (!a || a->Value.empty()) return def;
  for (const char* yes : {"true", "yes", "t", "y", "1"})
    if (SameText(a->Value, yes)) return true;
  return false;
}

std::string TNorvXMLNode::GetText() const { return Trim(Text); }

int TNorvXMLNode::GetTextAsInteger() const {
  int value = 0;
  return ParseWholeNumber(Text, value) ? value : 0;
}

std::string TNorvXMLNode::GetCommentText() const { return NodeType == ntComment ? GetText() : std::string(); }

// Null for a child that is a plain TvknNode; an index out of range raises from GetChild.
TNorvXMLNode* TNorvXMLNode::GetChildNode(int index) const { return dynamic_cast<TNorvXMLNode*>(GetChild(index)); }

TNorvXMLNode* TNorvXMLNode::FindChild(std::string_view name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TvknNode* child = GetChild(i);
    // The first child of that name decides: if it is a plain TvknNode the answer is null, and
    // later children are not tried.
    if (SameText(child->Name, name)) return dynamic_cast<TNorvXMLNode*>(child);
  }
  return nullptr;
}

bool TNorvXMLNode::IsNamed(std::string_view name) const { return SameText(Name, name); }

int TNorvXMLNode::SelectNodes(std::string_view path, TNorvXMLNodeList* list) const {
  const TXPathList steps = ParseXPath(path);
  // Holds the nodes reached by the steps so far. The first step names a child of this node, not
  // the node itself, and a path without steps selects this node and answers 1.
  std::vector<TNorvXMLNode*> current{const_cast<TNorvXMLNode*>(this)};
  std::vector<TNorvXMLNode*> next;
  for (const TXPathNode& step : steps) {
    next.clear();
    for (TNorvXMLNode* parent : current) {
      // Counted anew for each parent: with two A nodes of two B children each, "A/B[0]" selects
      // two nodes, the first B of each A.
      int k = 0;
      for (int i = 0; i < parent->ChildCount(); ++i) {
        TNorvXMLNode* child = parent->GetChildNode(i);
        if (!child || !SameText(child->Name, step.Name)) continue;
        bool matches = true;
        for (const auto& f : step.Filters.Items()) {
          const TNorvXMLAttribute* a = child->Attributes.FindAttribute(f.Name);
          // A missing attribute compares as empty text. ParseXPath stores no empty filter value,
          // so it cannot match.
          if (!SameText(a ? std::string_view(a->Value) : std::string_view(), f.Value)) {
            matches = false;
            break;
          }
        }
        if (!matches) continue;
        if (step.Index < 0) {
          next.push_back(child);
        } else if (k++ == step.Index) {
          next.push_back(child);
          break;
        }
      }
    }
    // A step without matches ends the search, and the caller's list keeps its former contents.
    if (next.empty()) return 0;
    current.swap(next);
  }
  // The list receives bare pointers to nodes the tree owns, usable only as long as those nodes
  // live.
  if (list) list->Items() = current;
  return static_cast<int>(current.size());
}

TNorvXMLNode* TNorvXMLNode::SelectNode(std::string_view path) const {
  TNorvXMLNodeList list;
  return SelectNodes(path, &list) > 0 ? list.GetItem(0) : nullptr;
}

std::string TNorvXMLNode::SelectNodeText(std::string_view path) const {
  TNorvXMLNode* node = SelectNode(path);
  return node ? node->GetText() : std::string();
}

void TNorvXMLNode::Assign(const TNorvXMLNode& source) { AssignAt(source, 0); }

void TNorvXMLNode::AssignAt(const TNorvXMLNode& source, int depth) {
  // Clear below would otherwise wipe the source. For the same reason source must not lie in this
  // node's subtree.
  if (&source == this) return;
  if (depth > MaxXMLDepth) TooDeep();
  // Must come before OwnsData and Data are replaced, since Clear uses the old values to decide
  // whether to call FreeData.
  Clear();
  OwnsData = source.GetOwnsData();
  Name = source.Name;
  Data = source.Data;
  Attributes.AssignFrom(source.Attributes);
  // The copy gets the trimmed text, so blanks around the source's text are not carried over.
  Text = source.GetText();
  NodeType = source.NodeType;
  for (int i = 0; i < source.ChildCount(); ++i) {
    const TvknNode* child = source.GetChild(i);
    const TNorvXMLNode* xml = AsXml(*child);
    // Every copied child becomes a TNorvXMLNode; from a plain TvknNode only the name is taken.
    TNorvXMLNode* copy = AddElement(child->Name);
    if (xml) copy->AssignAt(*xml, depth + 1);
  }
}

void TNorvXMLNode::WriteTo(TNorvXMLWriter& writer, const TNorvXMLNodeFilter& filter) const {
  WriteAt(writer, filter, 0);
}

void TNorvXMLNode::WriteAt(TNorvXMLWriter& writer, const TNorvXMLNodeFilter& filter, int depth) const {
  if (depth > MaxXMLDepth) TooDeep();
  // A refused node is left out with its whole subtree. Plain TvknNode children are not shown to
  // the filter.
  if (filter && !filter(*this)) return;
  const std::string_view text = xmlchars::TrimView(Text);
  if (NodeType == ntComment) {
    writer.WriteComment(text);
    return;
  }
  if (ChildCount() == 0) {
    writer.WriteElementList(Name, Attributes, text);
    return;
  }
  writer.StartElementList(Name, Attributes);
  // If text or a child raises, the element opened above is still closed before the error goes on,
  // so each StartElementList keeps its EndElement.
  try {
    if (!text.empty()) writer.WriteText(text);
    for (int i = 0; i < ChildCount(); ++i) {
      TvknNode* child = GetChild(i);
      if (const TNorvXMLNode* xml = AsXml(*child)) {
        xml->WriteAt(writer, filter, depth + 1);
      } else {
        writer.WriteElement(child->Name, {});
      }
    }
  } catch (...) {
    writer.EndElement();
    throw;
  }
  writer.EndElement();
}

namespace {

// Stable, by name.  An element has a few attributes: sorting them in place
// spares the buffer stable_sort takes.
template <typename Items>
void SortAttributes(Items& items) {
  const auto less = [](const TNorvXMLAttribute& a, const TNorvXMLAttribute& b) {
    return CompareText(a.Name, b.Name) < 0;
  };
  if (items.size() > 16) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  // Insertion sort that swaps only on strictly less, so equal names keep their order: c, a, b
  // becomes a, c, b and then a, b, c.
  for (std::size_t i = 1; i < items.size(); ++i)
    for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

}  // namespace

void TNorvXMLNode::SortTree() { SortAt(0); }

void TNorvXMLNode::SortAt(int depth) {
  if (depth > MaxXMLDepth) TooDeep();
  for (int i = 0; i < ChildCount(); ++i) {
    if (TNorvXMLNode* child = GetChildNode(i)) {
      // Done for all children before the siblings are sorted, because CompareAttributes goes by
      // position: x="1" y="2" and y="2" x="1" must look the same. The attributes of the node
      // SortTree was called on are not reordered.
      SortAttributes(child->Attributes.Items());
    }
  }
  // SortChildren is not stable, so children that compare as equal may end up in either order.
  SortChildren(CompareNodes);
  for (int i = 0; i < ChildCount(); ++i)
    if (TNorvXMLNode* child = GetChildNode(i)) child->SortAt(depth + 1);
}

// --- the document --------------------------------------------------------

TNorvXMLDom::TNorvXMLDom(std::string name, std::intptr_t data, bool ownsData)
    : TNorvXMLNode(std::move(name), data, ownsData) {}

void TNorvXMLDom::Assign(const TNorvXMLNode& source) {
  TNorvXMLNode::Assign(source);
  // A source that is a mere node has no such fields, and this document then keeps its own.
  if (const auto* dom = dynamic_cast<const TNorvXMLDom*>(&source)) {
    Standalone = dom->Standalone;
    Encoding = dom->Encoding;
    Version = dom->Version;
  }
}

// The first child whatever its node type, so a comment in front is what comes back; null when
// there is no child or it is a plain TvknNode.
TNorvXMLNode* TNorvXMLDom::DocumentElement() const { return ChildCount() > 0 ? GetChildNode(0) : nullptr; }

}  // namespace rv
