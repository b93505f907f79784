#include "admin/admin_widgets/AdminTreeView.h"

#include <QTreeWidget>

#include "admin/admin_core/AdminTree.h"
#include "admin/admin_widgets/AdminTreeImages.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// A node answers its picture and image number from the number it holds,
// so that a tree of thousands of nodes stores one value per node beside
// its text.
class TAdminTreeItem : public QTreeWidgetItem {
public:
  TAdminTreeItem(const QString& text, int image) : QTreeWidgetItem(QStringList{text}), image_(image) {}

  QVariant data(int column, int role) const override {
    if (column == 0 && role == kAdminImageRole) return image_;
    if (column == 0 && role == Qt::DecorationRole) return AdminTreeImageList().value(image_);
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == kAdminImageRole) {
      image_ = value.toInt();
      emitDataChanged();
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }

private:
  int image_;
};

QTreeWidgetItem* MakeItem(const TAdminTreeNode& node) {
  auto* item = new TAdminTreeItem(ToQString(node.Text), node.Image);
  for (const TAdminTreeNode& child : node.Children) item->addChild(MakeItem(child));
  return item;
}

// Items are expanded once they are in the widget, which only then shows
// their children.
void ExpandAsBuilt(QTreeWidgetItem& item, const TAdminTreeNode& node) {
  if (node.Expanded) item.setExpanded(true);
  for (int i = 0; i < item.childCount(); ++i) ExpandAsBuilt(*item.child(i), node.Children[static_cast<std::size_t>(i)]);
}

}  // namespace

void ShowAdminTree(QTreeWidget& widget, const TAdminTree& tree) {
  widget.clear();
  QList<QTreeWidgetItem*> roots;
  for (const TAdminTreeNode& root : tree.Roots) roots.push_back(MakeItem(root));
  widget.addTopLevelItems(roots);
  for (std::size_t i = 0; i < tree.Roots.size(); ++i) ExpandAsBuilt(*roots[static_cast<int>(i)], tree.Roots[i]);
}

}  // namespace rv
