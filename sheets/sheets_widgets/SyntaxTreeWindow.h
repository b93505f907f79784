// The syntax tree window ("Syntax Tree"): the compiled program's tree of
// named nodes, each labelled with its kind, a leaf followed by ": " and its
// text; fully expanded, the first node selected.  Made for each showing.
#pragma once

#include <QDialog>

#include "platform/script/SyntaxTree.h"

class QTreeWidget;

namespace rv {

class TfmSyntaxTree : public QDialog {
  Q_OBJECT
public:
  TfmSyntaxTree(const script::SyntaxNode& root, QWidget* parent = nullptr);
  QTreeWidget& Tree() const { return *tree_; }

private:
  QTreeWidget* tree_;
};

}  // namespace rv
