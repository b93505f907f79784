/*
 * Turns a syntax tree into items of a tree widget and shows them in a dialog. The items hold
 * copies of the text, so the nodes are not needed once the constructor returns.
 */
#include "sheets/sheets_widgets/SyntaxTreeWindow.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"

namespace rv {

namespace {

QTreeWidgetItem* NodeItem(const script::SyntaxNode& node) {
  std::string label = node.kind;
  // A childless node of kind K and text x reads "K: x"; an inner node shows its kind alone.
  if (node.children.empty()) label += ": " + node.text;
  auto* item = new QTreeWidgetItem(QStringList{ToQString(label)});
  for (const auto& child : node.children) item->addChild(NodeItem(*child));
  return item;
}

}  // namespace

TfmSyntaxTree::TfmSyntaxTree(const script::SyntaxNode& root, QWidget* parent)
    : QDialog(parent, Qt::Tool), tree_(new QTreeWidget(this)) {
  setWindowTitle(QStringLiteral("Syntax Tree"));
  // The creator owns the window, which may live on the stack as in TdlgTrace::ShowSyntaxTree;
  // deletion on close would destroy it a second time.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setSizeGripEnabled(true);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->addTopLevelItem(NodeItem(root));
  tree_->expandAll();
  tree_->setCurrentItem(tree_->topLevelItem(0));
  resize(600, 700);
  setWindowState(Qt::WindowMaximized);
  // Escape closes a dialog of itself.
}

}  // namespace rv
