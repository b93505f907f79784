/*
 * Holds what the trees share: selection, drop-down state, prefix search and height. SelectNode
 * marks a node and chooses it, which may fire DoSelect; SetSelectedNode only records and marks.
 * ClearNodes resets selected_ but not node pointers a derived class keeps, which that class must
 * reset itself.
 */
#include "core/treemodel/TreeModel.h"

#include <algorithm>
#include <cmath>

#include "platform/text/AsciiCase.h"

namespace rv {

void TRVTreeModel::ChooseNode(TRVTreeNode* node) {
  if (!node || node->HasChildren()) return;
  if (IsDropDown) CloseDropDown();
  if (node != selected_) {
    // Set before DoSelect, whose overrides read the new selection.
    selected_ = node;
    DoSelect();
  }
}

void TRVTreeModel::SelectNode(TRVTreeNode* node) {
  View().TreeMarkNode(node);
  ChooseNode(node);
}

void TRVTreeModel::CloseDropDown() {
  View().TreeHide();
  DroppedDown = false;
}

void TRVTreeModel::CollapseAll() {
  bool changed = false;
  for (TRVTreeNode* node = nodes_.First(); node; node = nodes_.Next(node)) {
    changed = changed || node->Expanded;
    node->Expanded = false;
  }
  if (changed) View().TreeExpansionChanged();
}

TRVTreeNode* TRVTreeModel::FindByPrefix(const std::string& typed, const TRVTreeNode* start) const {
  if (typed.empty() || nodes_.Empty()) return nullptr;
  const TRVTreeNode* begin = start ? start : nodes_.First();
  const TRVTreeNode* node = begin;
  // The start node itself is tried first and the search wraps at the end; start must belong to
  // nodes_, or the loop would never meet begin again.
  do {
    const std::string text = GetNodeText(node);
    if (text.size() >= typed.size() && SameText(std::string_view(text).substr(0, typed.size()), typed))
      return const_cast<TRVTreeNode*>(node);
    node = nodes_.Next(node);
    if (!node) node = nodes_.First();
  } while (node != begin);
  return nullptr;
}

void TRVTreeModel::SetSelectedNode(TRVTreeNode* node) {
  selected_ = node;
  View().TreeMarkNode(node);
}

void TRVTreeModel::ClearNodes() {
  selected_ = nullptr;
  nodes_.Clear();
}

void TRVTreeModel::SetHeightForRows(int rows) {
  if (DisplayCount <= 0) return;
  // With DisplayCount 10, 7 rows give seven row heights and 14 rows give ten.
  height_ = static_cast<int>(std::lround(std::min(DisplayCount, rows) * kRowHeight));
}

}  // namespace rv
