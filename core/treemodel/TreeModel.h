// TRVTreeModel: what every tree of products or sheets decides without a
// widget: its nodes, the chosen node, the drop-down state and the height
// the tree asks for.  A view (a widget, or nothing in tests) attaches
// through TRVTreeViewLink and draws what GetNodeLook answers.
#pragma once

#include <functional>
#include <string>

#include "core/treemodel/NodeLook.h"
#include "core/treemodel/TreeNodes.h"

namespace rv {

// What a model asks of its view.  Every call has an empty default, so a
// model without a view works the same.
class TRVTreeViewLink {
public:
  virtual ~TRVTreeViewLink() = default;
  // A long rebuild starts or ends (the hourglass).
  virtual void TreeBusy(bool /*busy*/) {}
  // The nodes are about to be replaced; nothing may read them until
  // TreeEndUpdate.
  virtual void TreeBeginUpdate() {}
  virtual void TreeEndUpdate() {}
  // Make the node the control's selection (nullptr clears it).
  virtual void TreeMarkNode(TRVTreeNode* /*node*/) {}
  // The nodes' Expanded flags changed.
  virtual void TreeExpansionChanged() {}
  // The drop-down closes.
  virtual void TreeHide() {}
};

class TRVTreeModel {
public:
  // Row height the tree's height is measured in.
  static constexpr double kRowHeight = 16.3;

  TRVTreeModel() = default;
  TRVTreeModel(const TRVTreeModel&) = delete;
  TRVTreeModel& operator=(const TRVTreeModel&) = delete;
  virtual ~TRVTreeModel() = default;

  // Events are closures, so each knows its own sender.
  std::function<void()> OnGetItems;    // asked for fresh entries before dropping down
  std::function<void()> OnUpdateTree;  // after every rebuild

  bool IsDropDown = false;  // hides itself when a leaf is chosen
  int DisplayCount = 0;     // the most rows the height allows; 0 leaves the height alone
  bool DroppedDown = false;

  void SetView(TRVTreeViewLink* view) { view_ = view ? view : &noView_; }
  TRVTreeViewLink& View() const { return *view_; }

  const TRVTreeNodes& Nodes() const { return nodes_; }
  TRVTreeNodes& Nodes() { return nodes_; }
  TRVTreeNode* SelectedNode() const { return selected_; }
  // The height the rebuild asked for, in pixels; -1 when none.
  int Height() const { return height_; }

  // A leaf is chosen: the drop-down closes and, when it is another node,
  // it becomes SelectedNode and the tree's selection event fires.  Nil and
  // nodes with children are ignored.
  virtual void ChooseNode(TRVTreeNode* node);
  // Marks the node selected in the control, then ChooseNode.
  void SelectNode(TRVTreeNode* node);
  void CloseDropDown();
  virtual std::string GetNodeText(const TRVTreeNode* node) const = 0;
  std::string GetSelectedText() const { return selected_ ? GetNodeText(selected_) : std::string(); }
  virtual TRVNodeLook GetNodeLook(const TRVTreeNode* node) const = 0;
  // Only the retailer tree rebuilds on its own.
  virtual void Rebuild() {}

  // Collapses every node.
  void CollapseAll();
  // Incremental search over all nodes in tree order: the first node from
  // start (inclusive; nullptr: the first node) whose text begins with the
  // typed text ignoring case, wrapping round once; nullptr when none.
  TRVTreeNode* FindByPrefix(const std::string& typed, const TRVTreeNode* start) const;

protected:
  // Fires the tree's selection event.
  virtual void DoSelect() = 0;
  // SelectedNode changes without an event; the control follows.
  void SetSelectedNode(TRVTreeNode* node);
  // Forgets the chosen node and drops every node (between TreeBeginUpdate
  // and TreeEndUpdate).
  void ClearNodes();
  // Height := round(min(DisplayCount, rows) * 16.3).
  void SetHeightForRows(int rows);

  TRVTreeNodes nodes_;
  TRVTreeNode* selected_ = nullptr;

private:
  TRVTreeViewLink noView_;
  TRVTreeViewLink* view_ = &noView_;
  int height_ = -1;
};

// Holds the view's updates and the hourglass for one rebuild.
class TRVTreeRebuildScope {
public:
  explicit TRVTreeRebuildScope(TRVTreeViewLink& view) : view_(view) { view_.TreeBusy(true); }
  ~TRVTreeRebuildScope() { view_.TreeBusy(false); }
  TRVTreeRebuildScope(const TRVTreeRebuildScope&) = delete;
  TRVTreeRebuildScope& operator=(const TRVTreeRebuildScope&) = delete;

private:
  TRVTreeViewLink& view_;
};

}  // namespace rv
