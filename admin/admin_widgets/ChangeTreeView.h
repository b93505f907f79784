// The changes tree of the change viewer: a QTreeView over the report's
// TChangeTreeNode tree (admin_core/ChangeReportTree.h), each node's
// mark-up drawn as rich text through one QTextDocument, with the window's
// image list behind "idx:n" and Courier New at 13 pixels.
#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeView>
#include <functional>
#include <memory>
#include <utility>
#include <unordered_map>

#include "admin/admin_core/ChangeReportTree.h"

namespace rv {

// The image source "idx:n" of the window's image n.
std::string ChangeImageSource(int image);

class TChangeTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TChangeTreeModel(QObject* parent = nullptr);

  // Takes the tree and shows it.
  void SetTree(TChangeTreeNode tree);
  const TChangeTreeNode& Tree() const { return root_; }
  // The node's rich text (made once per node).
  const QString& RichText(const TChangeTreeNode& node) const;
  static const TChangeTreeNode* Node(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // DisplayRole: the node's rich text.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  const TChangeTreeNode& NodeOrRoot(const QModelIndex& index) const;
  TChangeTreeNode root_;
  // Each node's parent and its row there, for parent().
  std::unordered_map<const TChangeTreeNode*, std::pair<const TChangeTreeNode*, int>> parents_;
  mutable std::unordered_map<const TChangeTreeNode*, QString> rich_;
};

// Lays each item's rich text out in one QTextDocument that holds the
// image list as its resources.
class TChangeTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TChangeTreeDelegate(const QFont& font, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  void Layout(const QString& html) const;
  mutable QTextDocument document_;
};

class TChangeTreeView : public QTreeView {
  Q_OBJECT
public:
  explicit TChangeTreeView(QWidget* parent = nullptr);
  TChangeTreeModel& Model() const { return *model_; }
  void SetTree(TChangeTreeNode tree);
  // The plain texts of every node in tree order, indented two blanks per
  // level (what the tree shows without its mark-up).
  std::vector<std::string> PlainTexts() const;

private:
  TChangeTreeModel* model_;
};

}  // namespace rv
