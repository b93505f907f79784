// The Qt trees of products, retailer sheets and found products: each a
// TRVTreeView over its own tree model.  The product tree answers the
// model's question before several sheet products are deleted with a
// confirmation dialog (through the dialog prompts, which tests replace).
#pragma once

#include "core/datawidgets/TreeView.h"
#include "core/treemodel/FindTreeModel.h"
#include "core/treemodel/ProductTreeModel.h"
#include "core/treemodel/RetailerTreeModel.h"

namespace rv {

class TDialogPrompts;

class TRVProductTree : public TRVTreeView {
  Q_OBJECT
public:
  explicit TRVProductTree(QWidget* parent = nullptr);
  TRVProductTreeModel& Model() const { return static_cast<TRVProductTreeModel&>(TreeModel()); }
  // nullptr: the prompts that ask the user.
  void SetPrompts(TDialogPrompts* prompts) { prompts_ = prompts; }

private:
  bool ConfirmDelete(const std::vector<TRVModelDash>& products);
  TDialogPrompts* prompts_ = nullptr;
};

class TRVRetailerTree : public TRVTreeView {
  Q_OBJECT
public:
  explicit TRVRetailerTree(QWidget* parent = nullptr);
  TRVRetailerTreeModel& Model() const { return static_cast<TRVRetailerTreeModel&>(TreeModel()); }
};

class TRVFindTree : public TRVTreeView {
  Q_OBJECT
public:
  explicit TRVFindTree(QWidget* parent = nullptr);
  TRVFindTreeModel& Model() const { return static_cast<TRVFindTreeModel&>(TreeModel()); }
};

// The text of the question asked before sheet products are deleted.
std::string DeleteSheetProductsQuestion(const std::vector<TRVModelDash>& products);

}  // namespace rv
