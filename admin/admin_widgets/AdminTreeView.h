// The administration tree's data shown in the window's tree widget: one
// item per node with its text, its picture and its image number in the
// data role kAdminImageRole, expanded where the build says.
#pragma once

#include <Qt>

class QTreeWidget;

namespace rv {

struct TAdminTree;

// The data role of a tree node's image number.
inline constexpr int kAdminImageRole = Qt::UserRole + 1;

// Replaces the widget's items with the tree's.
void ShowAdminTree(QTreeWidget& widget, const TAdminTree& tree);

}  // namespace rv
