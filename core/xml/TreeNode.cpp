#include "core/xml/TreeNode.h"

#include <algorithm>
#include <stdexcept>

#include "core/base/ListError.h"
#include "core/xml/XmlChars.h"
#include "platform/text/AsciiCase.h"

namespace rv {

TvknNode::TvknNode(std::string name, std::intptr_t data, bool ownsData)
    : Name(std::move(name)), Data(data), OwnsData(ownsData) {}

TvknNode::TvknNode(TNameTag, std::string_view name, bool ownsData) : OwnsData(ownsData) {
  Name.append(name.data(), name.size());
}

// Clear's work that matters to a dying node: its own FreeData is out of
// reach here (see the class comment), the base's does nothing, and the name
// and the list go with the node.
TvknNode::~TvknNode() {
  if (!children_.empty()) DestroyChildren(0);
}

namespace {

// Depth up to which subtrees are destroyed by recursion (no allocation);
// deeper ones go through a work list, so that no tree can overflow the
// stack.
constexpr int RecursionLimit = 200;

}  // namespace

void TvknNode::DestroyChildren(int depth) {
  // The blocks of a subtree mostly share a few slabs: their frees are
  // handed on per slab (only the outermost batch does so).
  TNodeFreeBatch batch;
  if (depth >= RecursionLimit) {
    TChildList pending = std::move(children_);
    children_.clear();
    while (!pending.empty()) {
      std::unique_ptr<TvknNode> node = std::move(pending.back());
      pending.pop_back();
      for (auto& child : node->children_) pending.push_back(std::move(child));
      node->children_.clear();
    }
    return;
  }
  // The last child first.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (!(*it)->children_.empty()) (*it)->DestroyChildren(depth + 1);
    it->reset();
  }
  children_.clear();
}

void TvknNode::Clear() {
  if (!children_.empty()) DestroyChildren(0);
  children_.shrink_to_fit();
  hasChildList_ = false;
  if (OwnsData && Data != 0) FreeData();
  Name.clear();
}

TvknNode* TvknNode::AddChild(const std::string& name, std::intptr_t data) {
  return AddChildNode(std::make_unique<TvknNode>(name, data, OwnsData));
}

TvknNode* TvknNode::AddChildNode(std::unique_ptr<TvknNode> node) {
  if (!node) throw std::invalid_argument("AddChildNode: no node given");
  AppendChild(std::move(node));
  return children_.back().get();
}

void TvknNode::AppendChild(std::unique_ptr<TvknNode> node) {
  node->parent_ = this;
  hasChildList_ = true;
  // Room for a few children at once spares the first regrowths.
  if (children_.capacity() == 0) children_.reserve(4);
  children_.push_back(std::move(node));
}

TvknNode* TvknNode::GetChild(int index) const {
  CheckListIndex(index, children_.size());
  return children_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TvknNode> TvknNode::ExtractChild(int index) {
  GetChild(index);
  auto it = children_.begin() + index;
  std::unique_ptr<TvknNode> node = std::move(*it);
  children_.erase(it);
  node->parent_ = nullptr;
  return node;
}

void TvknNode::SortChildren(const std::function<int(const TvknNode&, const TvknNode&)>& compare) {
  if (children_.empty()) return;
  std::sort(children_.begin(), children_.end(),
            [&](const std::unique_ptr<TvknNode>& a, const std::unique_ptr<TvknNode>& b) {
              return compare(*a, *b) < 0;
            });
}

TvknNode* FindNodeByPath(TvknNode* start, std::string_view path) {
  path = xmlchars::TrimView(path);
  TvknNode* current = start;
  TvknNode* result = nullptr;
  bool first = true;
  while (!path.empty() && current) {
    std::size_t cut = path.find('/');
    std::string_view segment = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    if (segment.empty()) continue;
    // Only the first segment may name the start node itself.  A later
    // segment equal to the current node's name is a child of that name:
    // jumping back to the start there would make "A/B/B" find "A/B".
    if (first && SameText(segment, current->Name)) {
      first = false;
      result = current;
      continue;
    }
    first = false;
    TvknNode* next = nullptr;
    for (int i = 0; i < current->ChildCount(); ++i) {
      TvknNode* child = current->GetChild(i);
      if (SameText(child->Name, segment)) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    result = current;
  }
  return result;
}

}  // namespace rv
