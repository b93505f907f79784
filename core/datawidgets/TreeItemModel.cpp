/*
 * Presents the tree model's own nodes to Qt without copying them: an index carries the node's
 * pointer, and rows, parents and counts are read from the nodes at each call. Indexes hold only as
 * long as their nodes do, so nodes may be replaced only between BeginReset and EndReset.
 */
#include "core/datawidgets/TreeItemModel.h"

#include "core/widgets/QtText.h"

namespace rv {

TRVTreeItemModel::TRVTreeItemModel(TRVTreeModel& model, QObject* parent) : QAbstractItemModel(parent), model_(model) {}

TRVTreeNode* TRVTreeItemModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TRVTreeNode*>(index.internalPointer()) : nullptr;
}

// The row comes from the node's Index, which must equal its place among its siblings, or this
// index would differ from the one index() makes for the same node. A null node gives the invalid
// index, Qt's root.
QModelIndex TRVTreeItemModel::IndexOf(const TRVTreeNode* node) const {
  return node ? createIndex(node->Index, 0, const_cast<TRVTreeNode*>(node)) : QModelIndex();
}

QModelIndex TRVTreeItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // An invalid parent yields no node, and the rows are then the roots.
  const TRVTreeNode* parentNode = NodeAt(parent);
  const auto& siblings = parentNode ? parentNode->Children : model_.Nodes().Roots();
  if (row >= static_cast<int>(siblings.size())) return {};
  return createIndex(row, 0, siblings[static_cast<std::size_t>(row)].get());
}

QModelIndex TRVTreeItemModel::parent(const QModelIndex& child) const {
  const TRVTreeNode* node = NodeAt(child);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TRVTreeItemModel::rowCount(const QModelIndex& parent) const {
  // The invalid root index has column -1 and passes this test.
  if (parent.column() > 0) return 0;
  const TRVTreeNode* node = NodeAt(parent);
  return static_cast<int>(node ? node->Children.size() : model_.Nodes().Roots().size());
}

int TRVTreeItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TRVTreeItemModel::data(const QModelIndex& index, int role) const {
  const TRVTreeNode* node = NodeAt(index);
  if (!node) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return ToQString(model_.GetNodeText(node));
  return {};
}

}  // namespace rv
