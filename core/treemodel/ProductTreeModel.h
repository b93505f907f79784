// TRVProductTreeModel: the product tree of the main window.  It shows the
// master database's products (a master tree) or a retailer sheet's products
// merged with the master's, grouped and ordered by the arrangement.
//
// Sheet products the master no longer has are reported through
// OnDeleteProduct (whose handler deletes them from the sheet) when the
// edition's product-tree option is on.  Two guards keep that from losing a
// sheet's data: nothing is reported while the master list is empty or
// failed to load (MasterListValid false), and reporting more than one at a
// time asks OnConfirmDeleteProducts first; products the user keeps are
// shown as not in the master and not asked about again until Clear.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/data/BatchFiles.h"
#include "core/data/Products.h"
#include "core/treemodel/ProductMerge.h"
#include "core/treemodel/TreeModel.h"
#include "platform/text/AsciiCase.h"

namespace rv {

using TRvOnSelectProduct = std::function<void(std::shared_ptr<TRVProduct> product, bool forceReload)>;

class TRVProductTreeModel : public TRVTreeModel {
public:
  using TRvOnDeleteProduct =
      std::function<void(bool fromMaster, const std::string& modelNumber, const std::string& dashCode)>;
  // True lets the products go.
  using TConfirmDelete = std::function<bool(const std::vector<TRVModelDash>& products)>;

  TRvOnSelectProduct OnSelectProduct;
  TRvOnDeleteProduct OnDeleteProduct;
  TConfirmDelete OnConfirmDeleteProducts;

  bool IsMasterTree = false;
  bool ShowDeletedProducts = false;
  // False when the client could not load the master list.
  bool MasterListValid = true;
  TRVProductSortOptions Arrangement = TRVProductSortOptions::Of({psSortModel, psGroupCategory});
  // The client's current batch (the batch mark and batch order).
  const TRVBatch* CurrentBatch = &GlobalBatch();

  TRVProductList MasterList;
  TRVProductList SheetList;
  TRVProductList ShownList;

  bool ShowInactiveProducts() const { return showInactive_; }
  // A new value rebuilds the tree.
  void SetShowInactiveProducts(bool value);

  void Clear();
  // Rebuilds, then selects the product given or, when modelNumber is
  // empty, the product selected before.
  void UpdateTree(const std::string& modelNumber, const std::string& dashCode);
  std::shared_ptr<TRVProduct> GetSelectedProduct() const;
  void DoSelectProduct(bool forceReload);
  // The first node in tree order whose product matches both texts ignoring
  // case and is on the list (or any with includeNotInList) becomes the
  // selection, without an event; none: nothing is selected.
  void SelectProduct(const std::string& modelNumber, const std::string& dashCode, bool includeNotInList);
  // The next (previous) product node in tree order; the first product
  // when nothing is selected.  No event fires.
  void SelectNext();
  void SelectPrevious();

  std::string GetNodeText(const TRVTreeNode* node) const override;
  TRVNodeLook GetNodeLook(const TRVTreeNode* node) const override;

protected:
  void DoSelect() override { DoSelectProduct(false); }

private:
  TRVProductEntries BuildEntries();
  void PlaceMissing(const TRVProductEntries& missing, TRVProductEntries& shown, const TRVBatchMarker& batch);
  void SortShownList();
  void BuildNodes(const std::string& targetModel, const std::string& targetDash, const TRVProduct* previous);
  void StepSelection(bool forward);

  bool showInactive_ = false;
  std::set<std::string, TextLess> kept_;  // sheet products the user chose to keep
};

// The product a rebuild selects again: the target (on the list), or, with
// no target, the product selected before; texts compared ignoring case.
bool IsReselected(const TRVProduct& product, const std::string& targetModel, const std::string& targetDash,
                  const TRVProduct* previous);

// Finds the first node in tree order whose product matches.
TRVTreeNode* FindProductNode(const TRVTreeNodes& nodes, const std::string& modelNumber, const std::string& dashCode,
                             bool includeNotInList);

}  // namespace rv
