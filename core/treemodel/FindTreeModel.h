// TRVFindTreeModel: the products a search found, checked against the
// database's current products; in review mode the found products whose
// database entry changed since they were last reviewed.
#pragma once

#include <functional>
#include <string>

#include "core/data/Products.h"
#include "core/treemodel/ProductTreeModel.h"
#include "core/treemodel/TreeModel.h"

namespace rv {

using TrvOnReviewProducts = std::function<void(TRVProductList& reviewList)>;

class TRVFindTreeModel : public TRVTreeModel {
public:
  bool showInactiveProducts = false;
  bool Review = false;
  TRvOnSelectProduct OnSelectProduct;
  TrvOnReviewProducts OnReviewProducts;

  TRVProductList FoundList;     // filled by the find pane
  TRVProductList DatabaseList;  // the database's current products
  TRVProductList ShownList;

  void Clear();
  void UpdateTree(const std::string& modelNumber, const std::string& dashCode);
  // Every found product unreviewed: no revision date, no review state.
  void ResetReview();
  // As the product tree's, but the product found is chosen and its event
  // fires.
  void SelectProduct(const std::string& modelNumber, const std::string& dashCode, bool includeNotInList);
  std::shared_ptr<TRVProduct> GetSelectedProduct() const { return selected_ ? selected_->Product : nullptr; }

  std::string GetNodeText(const TRVTreeNode* node) const override;
  TRVNodeLook GetNodeLook(const TRVTreeNode* node) const override;

protected:
  void DoSelect() override;

private:
  // Step 2 of the rebuild; true when an entry counts as changed.
  bool CheckFoundAgainstDatabase();
};

}  // namespace rv
