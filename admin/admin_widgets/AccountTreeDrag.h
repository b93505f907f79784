// Drag and drop between the accounts of the administration tree: a drag
// starts only with Ctrl and the left button, and a drop is taken only
// between two different nodes below "Users" (admin_core/AccountDrop.h).
// Installed on any QTreeWidget; the tree keeps its own mouse handling
// otherwise.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

#include "admin/admin_core/AccountDrop.h"

class QDrag;
class QTreeWidget;
class QTreeWidgetItem;

namespace rv {

// The node's texts from the root and its image (the window keeps it in
// the item's Qt::UserRole).
TTreeNodePath TreeNodePath(const QTreeWidgetItem* item);

class TAccountTreeDrag : public QObject {
  Q_OBJECT
public:
  explicit TAccountTreeDrag(QTreeWidget& tree);

  // A taken drop.
  std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> OnDrop;
  // Runs a started drag to its end; QDrag::exec unless replaced (a test
  // delivers the drag's events itself).
  std::function<void(QDrag& drag)> RunDrag;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // Whether dragged may be dropped on the node at viewport point.
  bool Accepts(QTreeWidgetItem* dragged, const QPoint& point) const;
  QTreeWidgetItem* Dragged() const { return dragged_; }
  // The node a Ctrl and left-button press picked, until the drag starts.
  QTreeWidgetItem* Pressed() const { return pressed_; }

private:
  void StartDrag();

  QTreeWidget& tree_;
  QTreeWidgetItem* pressed_ = nullptr;
  QTreeWidgetItem* dragged_ = nullptr;
  QPoint pressPoint_;
};

}  // namespace rv
