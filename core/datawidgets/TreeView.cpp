/*
 * Keeps a QTreeView and its tree model in step in both directions. The model's requests arrive
 * through the Tree methods and change the view; the user's keys, clicks and expansions reach the
 * model through Choose, CloseDropDown and the nodes' Expanded flags. While the view copies the
 * model's state, syncing_ is set, so that the handlers do not take the change for the user's. A
 * replacement of the nodes needs TreeBeginUpdate before it and TreeEndUpdate after it, because the
 * view's indexes point at the nodes.
 */
#include "core/datawidgets/TreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>

#include "core/datawidgets/TreeDelegate.h"
#include "core/datawidgets/TreeItemModel.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// The style's focus frame and row panels stay off: the rows' looks come
// from the tree model (hidden focus rectangle and selection).
class TTreeStyle : public QProxyStyle {
public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect || element == PE_PanelItemViewRow || element == PE_PanelItemViewItem) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

TRVTreeView::TRVTreeView(std::unique_ptr<TRVTreeModel> model, QWidget* parent)
    : QTreeView(parent), model_(std::move(model)) {
  auto* style = new TTreeStyle;
  // setStyle does not take ownership, so the view is made the parent that frees the style.
  style->setParent(this);
  setStyle(style);
  items_ = new TRVTreeItemModel(*model_, this);
  delegate_ = new TRVTreeDelegate(*items_, this);
  setModel(items_);
  setItemDelegate(delegate_);
  // The model can call back from here on, and those calls use items_ and delegate_, so both are
  // made first.
  model_->SetView(this);
  resize(200, 200);
  setFont(MakeFont("Arial", 8));
  setIndentation(12);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setExpandsOnDoubleClick(false);
  setMouseTracking(true);  // hot tracking
  // Hover events let the delegate see State_MouseOver, which it shows as the underline.
  viewport()->setAttribute(Qt::WA_Hover);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The chosen node draws itself (model look); the control's own
  // selection stays hidden.
  QPalette p = palette();
  p.setColor(QPalette::Highlight, Qt::transparent);
  p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
  setPalette(p);
  // drawRow strips the focus state from the option, so the delegate learns of the focused row
  // through this callback. It holds only while the view itself has the focus.
  delegate_->IsFocused = [this](const QModelIndex& index) { return hasFocus() && index == currentIndex(); };
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { OnExpanded(i, true); });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) { OnExpanded(i, false); });
}

// model_ is destroyed after this body; the link is cut first so that the model cannot call a view
// that is half destroyed.
TRVTreeView::~TRVTreeView() { model_->SetView(nullptr); }

QModelIndex TRVTreeView::IndexOf(const TRVTreeNode* node) const { return items_->IndexOf(node); }
TRVTreeNode* TRVTreeView::NodeAt(const QModelIndex& index) const { return items_->NodeAt(index); }

void TRVTreeView::SetImages(QList<QPixmap> images) {
  delegate_->SetImages(std::move(images));
  viewport()->update();
}

void TRVTreeView::TreeBusy(bool busy) {
  // Without a QApplication there is no cursor to change. Qt stacks override cursors, so each call
  // with true needs one with false.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TRVTreeView::TreeBeginUpdate() {
  // Painting stops before the reset starts, so no row is drawn from a node that is being replaced.
  // TreeEndUpdate turns it on again.
  setUpdatesEnabled(false);
  items_->BeginReset();
}

void TRVTreeView::TreeEndUpdate() {
  items_->EndReset();
  // A reset makes the view forget its open rows, so they are set again from the nodes' flags, and
  // only after EndReset, when the new indexes exist.
  ApplyExpansion();
  // A negative height leaves the view's height as it is.
  if (model_->Height() >= 0) resize(width(), model_->Height());
  setUpdatesEnabled(true);
}

void TRVTreeView::TreeMarkNode(TRVTreeNode* node) {
  // Setting the current index runs currentChanged, which would collapse the group that the focus
  // leaves; syncing_ holds that back.
  syncing_ = true;
  const QModelIndex index = items_->IndexOf(node);
  if (index.isValid()) {
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->clear();
  }
  syncing_ = false;
  viewport()->update();
}

void TRVTreeView::TreeExpansionChanged() { ApplyExpansion(); }

void TRVTreeView::ApplyExpansion() {
  // setExpanded comes back through OnExpanded, which then writes the same flag value and, with
  // syncing_ set, leaves the focus alone.
  syncing_ = true;
  for (TRVTreeNode* node = model_->Nodes().First(); node; node = model_->Nodes().Next(node))
    if (node->HasChildren()) setExpanded(items_->IndexOf(node), node->Expanded);
  syncing_ = false;
}

void TRVTreeView::TreeHide() { hide(); }

void TRVTreeView::ShowDropDown(const QPoint& topLeft, int width) {
  move(topLeft);
  resize(width, height());
  model_->CollapseAll();
  if (TRVTreeNode* selected = model_->SelectedNode()) {
    TreeMarkNode(selected);
    // This goes through OnExpanded, so the node's Expanded flag records the opened group.
    if (selected->Parent) setExpanded(items_->IndexOf(selected->Parent), true);
    scrollTo(items_->IndexOf(selected), QAbstractItemView::PositionAtTop);
  } else {
    selectionModel()->clear();
  }
  show();
  raise();
  // From here on Escape and a loss of focus close the tree, so this is set once the tree is shown.
  model_->DroppedDown = true;
  if (isEnabled()) setFocus(Qt::PopupFocusReason);
}

void TRVTreeView::OnExpanded(const QModelIndex& index, bool expanded) {
  TRVTreeNode* node = items_->NodeAt(index);
  if (!node) return;
  // The flag is written while syncing_ too; only the focus move below is reserved for the user's
  // own collapsing.
  node->Expanded = expanded;
  if (syncing_ || expanded) return;
  const QModelIndex current = currentIndex();
  // The focus would stay on a row that is now hidden, so it moves to the group. Only direct
  // children of the group are looked at.
  if (current.isValid() && current.parent() == index) {
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  }
}

void TRVTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (syncing_ || !previous.isValid()) return;
  const QModelIndex oldParent = previous.parent();
  // The group left behind is collapsed unless the focus stays among its children or moves to the
  // group itself. Going from a product in Garden to Toys closes Garden; going up to Garden leaves
  // it open, and so does the focus move in OnExpanded.
  if (oldParent.isValid() && isExpanded(oldParent) && current.parent() != oldParent && current != oldParent)
    collapse(oldParent);
}

void TRVTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem plain = option;
  plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
  QTreeView::drawRow(painter, plain, index);
}

void TRVTreeView::Choose(TRVTreeNode* node) {
  model_->ChooseNode(node);
  // The item model sends no change signal for a choice, so the whole viewport is painted again.
  viewport()->update();
}

void TRVTreeView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // acted on when the key comes up
      return;
    case Qt::Key_Escape:
      if (model_->DroppedDown) {
        model_->CloseDropDown();
        event->accept();
        return;
      }
      break;
    default: break;
  }
  QTreeView::keyPressEvent(event);
}

void TRVTreeView::keyReleaseEvent(QKeyEvent* event) {
  // Holding the key down sends repeated releases; only the real one acts, so a group does not flip
  // open and shut.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    const QModelIndex index = currentIndex();
    if (TRVTreeNode* node = items_->NodeAt(index)) {
      if (node->HasChildren())
        setExpanded(index, !isExpanded(index));
      else
        Choose(node);
    }
    event->accept();
    return;
  }
  QTreeView::keyReleaseEvent(event);
}

void TRVTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // The row under the release counts, not the one under the press. Over empty space there is no
  // node and nothing is chosen.
  if (TRVTreeNode* node = items_->NodeAt(indexAt(event->position().toPoint()))) Choose(node);
}

void TRVTreeView::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  // A pop-up that takes the focus, such as a context menu, does not close the tree.
  if (model_->DroppedDown && event->reason() != Qt::PopupFocusReason) model_->CloseDropDown();
}

void TRVTreeView::keyboardSearch(const QString& search) {
  if (search.isEmpty()) return;
  // Keys that follow each other within Qt's input interval build one prefix: b and then 4 search
  // for "b" and then "b4". The timer restarts at each key, so the pause is measured between keys.
  if (!typedTimer_.isValid() || typedTimer_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  typedTimer_.start();
  typed_ += search;
  const TRVTreeNode* start = items_->NodeAt(currentIndex());
  TRVTreeNode* found = model_->FindByPrefix(FromQString(typed_), start);
  // Without a match the focus stays, but the typed text is kept until the pause runs out.
  if (!found) return;
  if (found->Parent) setExpanded(items_->IndexOf(found->Parent), true);
  const QModelIndex index = items_->IndexOf(found);
  setCurrentIndex(index);
  scrollTo(index);
}

}  // namespace rv
