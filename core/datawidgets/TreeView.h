// TRVTreeView: the Qt view of a tree model (products, sheets, found
// products).  It owns its tree model and answers the model's requests
// (hourglass, replaced nodes, the control's selection, expansion, closing
// the drop-down); keys and the mouse reach the model from here.
//
// Enter (on key up) toggles a node with children and chooses any other; a
// mouse button released over a node chooses it.  Moving the focus out of an
// expanded group collapses that group; collapsing the group of the focused
// node moves the focus to the group.  Typing searches every node, collapsed
// ones too.  As a drop-down, Escape or losing the focus closes it.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTreeView>
#include <memory>

#include "core/treemodel/TreeModel.h"

namespace rv {

class TRVTreeItemModel;
class TRVTreeDelegate;

class TRVTreeView : public QTreeView, public TRVTreeViewLink {
  Q_OBJECT
public:
  TRVTreeView(std::unique_ptr<TRVTreeModel> model, QWidget* parent);
  ~TRVTreeView() override;

  TRVTreeModel& TreeModel() const { return *model_; }
  TRVTreeItemModel& Items() const { return *items_; }
  QModelIndex IndexOf(const TRVTreeNode* node) const;
  TRVTreeNode* NodeAt(const QModelIndex& index) const;

  // Per-node images (the product trees' quote-status images 0 to 2).
  void SetImages(QList<QPixmap> images);

  // The drop-down opens below a combo: its SelectedNode marked and shown at
  // the top, or no selection.
  void ShowDropDown(const QPoint& topLeft, int width);

  // TRVTreeViewLink
  void TreeBusy(bool busy) override;
  void TreeBeginUpdate() override;
  void TreeEndUpdate() override;
  void TreeMarkNode(TRVTreeNode* node) override;
  void TreeExpansionChanged() override;
  void TreeHide() override;

  void keyboardSearch(const QString& search) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  void OnExpanded(const QModelIndex& index, bool expanded);
  void Choose(TRVTreeNode* node);
  void ApplyExpansion();

  std::unique_ptr<TRVTreeModel> model_;
  TRVTreeItemModel* items_;
  TRVTreeDelegate* delegate_;
  bool syncing_ = false;  // the view follows the model: no feedback
  QString typed_;
  QElapsedTimer typedTimer_;
};

}  // namespace rv
