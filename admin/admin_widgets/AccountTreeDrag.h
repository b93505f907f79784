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

class TAccountTreeDrag : public QObject {
  Q_OBJECT
public:
  // How the window describes a node of its tree (texts and image).
  using TNodePathOf = std::function<TAdminNodePath(const QTreeWidgetItem* node)>;
  TAccountTreeDrag(QTreeWidget& tree, TNodePathOf pathOf);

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
  TNodePathOf pathOf_;
  QTreeWidgetItem* pressed_ = nullptr;
  QTreeWidgetItem* dragged_ = nullptr;
  QPoint pressPoint_;
};

}  // namespace rv
