/*
 * Lets the user drag one account node onto another with Ctrl and the left button. An event filter
 * on the tree's viewport remembers the pressed node, starts the drag once the mouse has moved far
 * enough, and answers the drag events that follow. AccountDropAccepted decides whether a target
 * will do, and an accepted drop is passed to OnDrop.
 */
#include "admin/admin_widgets/AccountTreeDrag.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>


namespace rv {
namespace {

// Only marks a drag as coming from such a tree. The data is empty; the node itself is kept in
// dragged_.
const char* const kNodeMime = "application/x-ravlen-admin-node";

}  // namespace

TAccountTreeDrag::TAccountTreeDrag(QTreeWidget& tree, TNodePathOf pathOf)
    : QObject(&tree), tree_(tree), pathOf_(std::move(pathOf)) {
  tree_.setAcceptDrops(true);
  tree_.viewport()->setAcceptDrops(true);
  // Mouse and drag events of a scroll area arrive at its viewport, so a filter on the tree itself
  // would miss them.
  tree_.viewport()->installEventFilter(this);
}

bool TAccountTreeDrag::Accepts(QTreeWidgetItem* dragged, const QPoint& point) const {
  QTreeWidgetItem* target = tree_.itemAt(point);
  if (!dragged || !target) return false;
  return AccountDropAccepted(pathOf_(dragged), pathOf_(target), dragged == target);
}

void TAccountTreeDrag::StartDrag() {
  // dragged_ is set only while the drag runs. pressed_ is cleared now because the drag swallows
  // the button's release.
  dragged_ = pressed_;
  pressed_ = nullptr;
  auto* drag = new QDrag(&tree_);
  auto* mime = new QMimeData;
  mime->setData(kNodeMime, {});
  drag->setMimeData(mime);
  if (RunDrag) RunDrag(*drag);
  else drag->exec(Qt::CopyAction);
  // Only cleared, not read: OnDrop may have rebuilt the tree and deleted the node by now. With
  // null here, Accepts refuses a later drag that did not start in this tree.
  dragged_ = nullptr;
}

bool TAccountTreeDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tree_.viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
      // Without Ctrl this is null, which keeps MouseMove from starting a drag. The press is passed
      // on, so the tree still selects the node.
      pressed_ = ctrl && mouse->button() == Qt::LeftButton ? tree_.itemAt(mouse->position().toPoint()) : nullptr;
      pressPoint_ = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      if ((mouse->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return false;
      StartDrag();
      return true;
    }
    case QEvent::MouseButtonRelease:
      pressed_ = nullptr;
      return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasFormat(kNodeMime) && Accepts(dragged_, drag->position().toPoint()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      QTreeWidgetItem* target = tree_.itemAt(drop->position().toPoint());
      // Tested again at the drop, which brings its own position. Both outcomes return true, so the
      // tree's own drop handling does not run as well.
      if (!drop->mimeData()->hasFormat(kNodeMime) || !Accepts(dragged_, drop->position().toPoint())) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      if (OnDrop) OnDrop(dragged_, target);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace rv
