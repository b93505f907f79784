// The nodes of a tree model: a forest of nodes, each carrying one entry (a
// product or a sheet header) or none, which makes it a group node.  The
// forest owns its nodes; the entries belong to the lists of the tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"

namespace rv {

struct TRVTreeNode {
  TRVTreeNode* Parent = nullptr;  // nullptr for a top-level node
  int Index = 0;                  // position among its siblings
  bool Expanded = false;
  std::shared_ptr<TRVProduct> Product;  // the product trees' entry
  TRVQuoteInfo* Sheet = nullptr;        // the retailer tree's entry
  std::string GroupText;                // a product group node's text
  std::vector<std::unique_ptr<TRVTreeNode>> Children;

  bool IsGroup() const { return !Product && !Sheet; }
  bool HasChildren() const { return !Children.empty(); }
};

class TRVTreeNodes {
public:
  const std::vector<std::unique_ptr<TRVTreeNode>>& Roots() const { return roots_; }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  bool Empty() const { return roots_.empty(); }
  void Clear() { roots_.clear(); }

  // Appends a node under parent (nullptr: a top-level node).
  TRVTreeNode* Add(TRVTreeNode* parent);
  // Moves a top-level node to the first position.
  void MoveToFirst(TRVTreeNode* node);

  // Tree order walks every node, collapsed or not: a node, then its
  // children.  nullptr past either end.
  TRVTreeNode* First() const;
  TRVTreeNode* Next(const TRVTreeNode* node) const;
  TRVTreeNode* Previous(const TRVTreeNode* node) const;
  TRVTreeNode* Last() const;

  // The siblings a node sits among.
  const std::vector<std::unique_ptr<TRVTreeNode>>& SiblingsOf(const TRVTreeNode* node) const;

private:
  std::vector<std::unique_ptr<TRVTreeNode>> roots_;
};

}  // namespace rv
