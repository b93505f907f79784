// The combo-like boxes of the main window that drop down a tree below
// them: TRVTreeCombo, and the retailer and product combos bound to their
// trees.  The box shows the chosen sheet or product (TRVComboLook) and a
// drop arrow from its image list (0 normal, 1 lit under the mouse or while
// the tree is down).
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include "core/datawidgets/ProductTree.h"
#include "core/treemodel/ComboLook.h"

namespace rv {

class TRVTreeCombo : public QFrame {
  Q_OBJECT
public:
  explicit TRVTreeCombo(QWidget* parent = nullptr);

  void SetImageList(QList<QPixmap> images);
  const QList<QPixmap>& ImageList() const { return images_; }
  TRVTreeView* Tree() const { return tree_; }
  bool Hot() const { return hot_; }
  const TRVComboLook& Look() const { return look_; }

  // Drops the tree down below the box, or closes it when it is down.
  void Click();
  void CloseUp();

protected:
  void SetTree(TRVTreeView* tree) { tree_ = tree; }
  void SetLook(const TRVComboLook& look);
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QPointer<TRVTreeView> tree_;
  QList<QPixmap> images_;
  bool hot_ = false;
  TRVComboLook look_;
};

class TRVRetailerCombo : public TRVTreeCombo {
  Q_OBJECT
public:
  explicit TRVRetailerCombo(QWidget* parent = nullptr) : TRVTreeCombo(parent) {}
  ~TRVRetailerCombo() override;

  TRvOnSetLastQuote OnSetLastQuote;
  TRvOnSelectRetailer OnSelectRetailer;

  // Binds the tree's events to the combo; the tree becomes a drop-down of
  // 15 rows.  The combo never frees the tree.
  void SetRVRetailerTree(TRVRetailerTree* tree);
  TRVRetailerTree* RVRetailerTree() const { return retailerTree_; }

private:
  void SheetSelected(TRVQuoteInfo* sheet);
  QPointer<TRVRetailerTree> retailerTree_;
};

class TRVProductCombo : public TRVTreeCombo {
  Q_OBJECT
public:
  explicit TRVProductCombo(QWidget* parent = nullptr) : TRVTreeCombo(parent) {}
  ~TRVProductCombo() override;

  TRvOnSelectProduct OnSelectProduct;
  TRVProductTreeModel::TRvOnDeleteProduct OnDeleteProduct;
  std::function<void()> OnGetItems;

  void SetRVProductTree(TRVProductTree* tree);
  TRVProductTree* RVProductTree() const { return productTree_; }

private:
  void ProductSelected(std::shared_ptr<TRVProduct> product, bool forceReload);
  QPointer<TRVProductTree> productTree_;
};

}  // namespace rv
