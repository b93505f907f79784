// The Qt item model over a tree model's nodes: one column, the node's text
// for display, search and tool tips.  Everything else a row shows comes
// from the tree model's node look, drawn by TRVTreeDelegate.
#pragma once

#include <QAbstractItemModel>

#include "core/treemodel/TreeModel.h"

namespace rv {

class TRVTreeItemModel : public QAbstractItemModel {
  Q_OBJECT
public:
  TRVTreeItemModel(TRVTreeModel& model, QObject* parent);

  TRVTreeModel& Model() const { return model_; }
  TRVTreeNode* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const TRVTreeNode* node) const;

  // The tree model replaces its nodes between these two.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  TRVTreeModel& model_;
};

}  // namespace rv
