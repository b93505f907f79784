/*
 * Rebuilds the list of products a search found. Once FoundList and DatabaseList are filled,
 * UpdateTree drops found products the database no longer has, fills ShownList with copies and
 * makes one node for each. Outside review mode the copies come from the database; in review mode
 * the found products are refreshed from it, and ReviewState decides which are shown.
 */
#include "core/treemodel/FindTreeModel.h"

#include "core/treemodel/ProductTexts.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void TRVFindTreeModel::Clear() {
  View().TreeBeginUpdate();
  ClearNodes();
  FoundList.Clear();
  DatabaseList.Clear();
  ShownList.Clear();
  View().TreeEndUpdate();
  if (OnUpdateTree) OnUpdateTree();
}

void TRVFindTreeModel::ResetReview() {
  for (const auto& p : FoundList.Snapshot()) {
    // With the date at zero, any later database revision counts as a change in the next check.
    p->LastRevised = 0;
    p->ReviewState = 0;
  }
}

// Walks both sorted lists in one pass. With A, C found and A, B, C in the database, d stops at A,
// skips B and stops at C. It does not advance on a match, so a repeated found product matches
// again.
bool TRVFindTreeModel::CheckFoundAgainstDatabase() {
  FoundList.SortByModelDash();
  DatabaseList.SortByModelDash();
  const auto found = FoundList.Snapshot();
  const auto database = DatabaseList.Snapshot();
  std::vector<std::shared_ptr<TRVProduct>> kept;
  bool changed = false;
  std::size_t d = 0;  // only moves forward: both lists are in the same order
  for (const auto& f : found) {
    while (d < database.size() && CompareModelDash(*database[d], *f) < 0) ++d;
    if (d == database.size() || CompareModelDash(*database[d], *f) != 0) continue;  // gone from the database
    const TRVProduct& db = *database[d];
    kept.push_back(f);
    if (Review) {
      // Kept aside because the copy from the database overwrites both.
      const auto reviewState = f->ReviewState;
      const auto lastRevised = f->LastRevised;
      *f = db;
      f->ReviewState = reviewState;
      f->LastRevised = lastRevised;
      f->Checked = false;
      if (db.LastRevised > lastRevised || db.NeedMasterReview || db.NeedRatesReview) {
        changed = true;
        f->Checked = true;
        // Taking over the date keeps a revision from being reported twice: 5 against 8 is a
        // change, but 8 against 8 next time is not.
        f->LastRevised = db.LastRevised;
      }
    } else if (db.GetProductStatus() != kProductStatusInactive || showInactiveProducts) {
      ShownList.AddCopy(db);
    }
  }
  if (kept.size() != found.size()) {
    FoundList.Clear();
    for (auto& f : kept) FoundList.TRVThreadList<TRVProduct>::Add(std::move(f));
  }
  return changed;
}

void TRVFindTreeModel::UpdateTree(const std::string& modelNumber, const std::string& dashCode) {
  TRVTreeRebuildScope busy(View());
  // Holds a copy, so the old selection can still be compared after its node is gone.
  std::shared_ptr<TRVProduct> previous;
  if (!nodes_.Empty())
    if (auto selected = GetSelectedProduct()) previous = std::make_shared<TRVProduct>(*selected);
  // The nodes stay until the entries are known, so nothing the review
  // handler does reaches a node being replaced.
  if (!Review) ShownList.Clear();
  const bool changed = CheckFoundAgainstDatabase();
  // Runs before ShownList is filled, so review states the handler sets count in the choice below.
  if (changed && OnReviewProducts) OnReviewProducts(FoundList);
  View().TreeBeginUpdate();
  ClearNodes();
  if (Review) {
    ShownList.Clear();
    // With no change the review tree stays empty, even if entries still carry a ReviewState.
    if (changed)
      for (const auto& f : FoundList.Snapshot())
        if (f->ReviewState != 0) ShownList.AddCopy(*f);
  }
  TRVTreeNode* reselect = nullptr;
  for (const auto& product : ShownList.Snapshot()) {
    TRVTreeNode* node = nodes_.Add(nullptr);
    node->Product = product;
    // The first match wins.
    if (!reselect && IsReselected(*product, modelNumber, dashCode, previous.get())) reselect = node;
  }
  View().TreeEndUpdate();
  if (reselect) SelectNode(reselect);
  if (OnUpdateTree) OnUpdateTree();
}

void TRVFindTreeModel::SelectProduct(const std::string& model, const std::string& dash, bool includeNotInList) {
  TRVTreeNode* node = FindProductNode(nodes_, model, dash, includeNotInList);
  // Chosen afresh, so the event fires even for the product already selected.
  selected_ = nullptr;
  SelectNode(node);
}

void TRVFindTreeModel::DoSelect() {
  if (OnSelectProduct) OnSelectProduct(GetSelectedProduct(), false);
}

std::string TRVFindTreeModel::GetNodeText(const TRVTreeNode* node) const {
  return node && node->Product ? ProductNodeText(*node->Product) : std::string();
}

TRVNodeLook TRVFindTreeModel::GetNodeLook(const TRVTreeNode* node) const {
  TRVNodeLook look;
  // A node without a product gets the default look and no text pieces.
  if (!node->Product) return look;
  const TRVProduct& p = *node->Product;
  look.ImageIndex = ProductImageIndex(p);
  TRVTextPiece text{ProductNodeText(p), clBlack};
  if (Review) {
    // Missing information outranks the other review bits: red is used even when a yellow bit is
    // set as well.
    if (p.ReviewState & kReviewMissingInfo) {
      look.Background = clRed;
      text.Color = clWhite;
    } else if (p.ReviewState & 0x0E) {
      look.Background = clYellow;
    }
  } else {
    look.Background = ProductRowColor(p);
    // Being absent from the master comes first, so such a product is red and not struck out even
    // when inactive.
    if (!p.InMaster)
      text.Color = clRed;
    else if (p.GetProductStatus() == kProductStatusInactive)
      look.StrikeOut = true;
    else
      text.Color = p.InList ? clNavy : clGray;
  }
  look.Pieces.push_back(std::move(text));
  return look;
}

}  // namespace rv
