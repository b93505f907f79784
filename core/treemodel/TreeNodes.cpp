/*
 * Builds the forest and walks it in tree order. Add and MoveToFirst keep a node's Index equal to
 * its slot in the owning vector, and Next and Previous rely on that to step without a search or a
 * stack.
 */
#include "core/treemodel/TreeNodes.h"

#include <stdexcept>

namespace rv {

TRVTreeNode* TRVTreeNodes::Add(TRVTreeNode* parent) {
  auto& siblings = parent ? parent->Children : roots_;
  auto node = std::make_unique<TRVTreeNode>();
  node->Parent = parent;
  node->Index = static_cast<int>(siblings.size());
  siblings.push_back(std::move(node));
  // node is empty after the move, so the pointer comes from the vector; it survives later growth,
  // which moves the unique_ptr and not the node.
  return siblings.back().get();
}

void TRVTreeNodes::MoveToFirst(TRVTreeNode* node) {
  if (!node || node->Parent) throw std::logic_error("MoveToFirst: not a top-level node");
  auto it = roots_.begin() + node->Index;
  // Taken out first, since erase would otherwise destroy the node and its children.
  std::unique_ptr<TRVTreeNode> moved = std::move(*it);
  roots_.erase(it);
  roots_.insert(roots_.begin(), std::move(moved));
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->Index = static_cast<int>(i);
}

const std::vector<std::unique_ptr<TRVTreeNode>>& TRVTreeNodes::SiblingsOf(const TRVTreeNode* node) const {
  return node->Parent ? node->Parent->Children : roots_;
}

TRVTreeNode* TRVTreeNodes::First() const { return roots_.empty() ? nullptr : roots_.front().get(); }

TRVTreeNode* TRVTreeNodes::Last() const {
  if (roots_.empty()) return nullptr;
  TRVTreeNode* node = roots_.back().get();
  while (node->HasChildren()) node = node->Children.back().get();
  return node;
}

TRVTreeNode* TRVTreeNodes::Next(const TRVTreeNode* node) const {
  if (!node) return nullptr;
  if (node->HasChildren()) return node->Children.front().get();
  // Climb until a node has a next sibling.
  while (node) {
    const auto& siblings = SiblingsOf(node);
    if (node->Index + 1 < static_cast<int>(siblings.size())) return siblings[node->Index + 1].get();
    node = node->Parent;
  }
  return nullptr;
}

TRVTreeNode* TRVTreeNodes::Previous(const TRVTreeNode* node) const {
  if (!node) return nullptr;
  if (node->Index == 0) return node->Parent;
  // The node before is the deepest last descendant of the previous sibling, the mirror of Next.
  TRVTreeNode* prev = SiblingsOf(node)[node->Index - 1].get();
  while (prev->HasChildren()) prev = prev->Children.back().get();
  return prev;
}

}  // namespace rv
