/*
 * Keeps the product tree in step with its lists. UpdateTree does the whole round: BuildEntries
 * filters or merges the lists, PlaceMissing settles the sheet products the master lacks,
 * SortShownList orders the result, and BuildNodes makes nodes that share the products of ShownList
 * and picks the selection. Filling MasterList or SheetList changes no node until UpdateTree runs.
 * Rebuilding and stepping set the selection without firing OnSelectProduct; a node chosen through
 * the base class reaches that event by way of DoSelect.
 */
#include "core/treemodel/ProductTreeModel.h"

#include "core/data/VersionInfo.h"
#include "core/treemodel/ProductTexts.h"

namespace rv {

namespace {

std::string KeyOf(const TRVProduct& p) { return p.ModelNumber + '\x1F' + p.DashCode; }

bool Matches(const TRVProduct& p, const std::string& model, const std::string& dash) {
  return SameText(p.ModelNumber, model) && SameText(p.DashCode, dash);
}

TRVProductEntries SortedCopy(const TRVProductList& list) {
  TRVProductEntries entries = list.Snapshot();
  // Only this local vector is sorted, so the list keeps its own order; a stable sort leaves
  // products with equal keys in list order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return CompareModelDash(*a, *b) < 0; });
  return entries;
}

}  // namespace

bool IsReselected(const TRVProduct& product, const std::string& targetModel, const std::string& targetDash,
                  const TRVProduct* previous) {
  // With a target, the previous selection is no fallback: if no product on the list matches,
  // nothing is selected.
  if (!targetModel.empty()) return product.InList && Matches(product, targetModel, targetDash);
  return previous && Matches(product, previous->ModelNumber, previous->DashCode);
}

TRVTreeNode* FindProductNode(const TRVTreeNodes& nodes, const std::string& model, const std::string& dash,
                             bool includeNotInList) {
  for (TRVTreeNode* node = nodes.First(); node; node = nodes.Next(node))
    if (node->Product && Matches(*node->Product, model, dash) && (node->Product->InList || includeNotInList))
      return node;
  return nullptr;
}

void TRVProductTreeModel::SetShowInactiveProducts(bool value) {
  if (value == showInactive_) return;
  showInactive_ = value;
  UpdateTree({}, {});
}

void TRVProductTreeModel::Clear() {
  View().TreeBeginUpdate();
  ClearNodes();
  MasterList.Clear();
  SheetList.Clear();
  ShownList.Clear();
  kept_.clear();
  View().TreeEndUpdate();
}

std::shared_ptr<TRVProduct> TRVProductTreeModel::GetSelectedProduct() const {
  return selected_ ? selected_->Product : nullptr;
}

void TRVProductTreeModel::DoSelectProduct(bool forceReload) {
  if (OnSelectProduct) OnSelectProduct(GetSelectedProduct(), forceReload);
}

void TRVProductTreeModel::UpdateTree(const std::string& modelNumber, const std::string& dashCode) {
  TRVTreeRebuildScope busy(View());
  std::shared_ptr<TRVProduct> previous;
  // A copy, since ClearNodes drops the selection before BuildNodes compares against it.
  if (auto selected = GetSelectedProduct()) previous = std::make_shared<TRVProduct>(*selected);
  // The entries are worked out (and their events fired) before the nodes
  // go, so nothing the handlers do reaches a node being replaced.
  TRVProductEntries entries = BuildEntries();
  View().TreeBeginUpdate();
  ClearNodes();
  ShownList.Clear();
  for (auto& entry : entries) ShownList.TRVThreadList<TRVProduct>::Add(std::move(entry));
  SortShownList();
  BuildNodes(modelNumber, dashCode, previous.get());
  View().TreeEndUpdate();
  if (selected_) View().TreeMarkNode(selected_);
  if (OnUpdateTree) OnUpdateTree();
}

TRVProductEntries TRVProductTreeModel::BuildEntries() {
  const TRVBatchMarker batch(CurrentBatch);
  if (IsMasterTree) return MasterTreeEntries(MasterList.Snapshot(), showInactive_, batch);
  TRVSheetMerge merge = MergeSheetProducts(SortedCopy(MasterList), SortedCopy(SheetList), showInactive_, batch);
  PlaceMissing(merge.Missing, merge.Shown, batch);
  return std::move(merge.Shown);
}

void TRVProductTreeModel::PlaceMissing(const TRVProductEntries& missing, TRVProductEntries& shown,
                                       const TRVBatchMarker& batch) {
  // An empty or failed master list says nothing about what the master lacks.
  const bool masterKnown = MasterListValid && MasterList.Count() > 0;
  const bool report = RVVersionInfo().ProductTreeOption != 0 && masterKnown;
  std::vector<const TRVProduct*> toReport;
  if (report)
    for (const auto& p : missing)
      if (!kept_.count(KeyOf(*p))) toReport.push_back(p.get());
  // One product is reported without a question; two or more need consent. An unset handler counts
  // as a refusal, and a refusal keeps the whole set, so later rebuilds neither report these
  // products nor ask about them.
  if (toReport.size() > 1) {
    std::vector<TRVModelDash> pairs;
    for (const TRVProduct* p : toReport) pairs.push_back({p->ModelNumber, p->DashCode});
    if (!OnConfirmDeleteProducts || !OnConfirmDeleteProducts(pairs)) {
      for (const TRVProduct* p : toReport) kept_.insert(KeyOf(*p));
      toReport.clear();
    }
  }
  // If the master list is empty and the sheet has three products, all three arrive as missing,
  // toReport is empty and masterKnown is false, so all three are shown. With a known master and
  // ProductTreeOption at 0, nothing is reported either, but they are left out unless
  // ShowDeletedProducts is set or they were kept earlier.
  for (const auto& p : missing) {
    if (std::find(toReport.begin(), toReport.end(), p.get()) != toReport.end()) {
      if (OnDeleteProduct) OnDeleteProduct(false, p->ModelNumber, p->DashCode);
      continue;
    }
    // Shown when asked for, when the master cannot tell, or when kept.
    if (!ShowDeletedProducts && masterKnown && !kept_.count(KeyOf(*p))) continue;
    auto entry = std::make_shared<TRVProduct>(*p);
    entry->InMaster = false;
    entry->InList = true;
    entry->BatchNumber = batch.MarkOf(*p);
    // The empty category puts the product under "No Category" when the tree is grouped by
    // category.
    entry->Category.clear();
    shown.push_back(std::move(entry));
  }
}

void TRVProductTreeModel::SortShownList() {
  const TRVProductSortOptions a = Arrangement;
  ShownList.SetSortOptions(a);
  // The same precedence as in ProductGroupText, so products are sorted by the field that names
  // their group. BuildNodes adds a group when its first product turns up, so this order also
  // decides the order of the groups.
  if (a.Has(psGroupCategory)) return ShownList.SortByCategory();
  if (a.Has(psGroupUser)) return ShownList.SortByUser();
  if (a.Has(psGroupBatch)) return ShownList.SortByBatch(CurrentBatch ? &CurrentBatch->Products : nullptr);
  if (a.Has(psGroupStatus)) return ShownList.SortByQuoteStatus();
  // A master tree ignores the created and uncreated flags; in a sheet tree either one overrides
  // the sort flags.
  if (IsMasterTree || (!a.Has(psArrangeCreated) && !a.Has(psArrangeUncreated))) {
    if (a.Has(psSortModel)) return ShownList.SortByModelDash();
    if (a.Has(psSortName)) return ShownList.SortByName();
    if (a.Has(psSortDate)) return ShownList.SortByDate();
    return;
  }
  if (a.Has(psArrangeCreated)) return ShownList.SortInListFirst();
  ShownList.SortInListLast();
}

void TRVProductTreeModel::BuildNodes(const std::string& targetModel, const std::string& targetDash,
                                     const TRVProduct* previous) {
  const bool grouped = IsGroupingArrangement(Arrangement);
  int productNodes = 0;
  for (const auto& product : ShownList.Snapshot()) {
    TRVTreeNode* parent = nullptr;
    if (grouped) {
      const std::string group = ProductGroupText(*product, Arrangement);
      // Group texts match ignoring case: with Lamps and then LAMPS, both products go under one
      // node, which keeps the text Lamps.
      for (const auto& root : nodes_.Roots())
        if (root->IsGroup() && SameText(root->GroupText, group)) {
          parent = root.get();
          break;
        }
      if (!parent) {
        parent = nodes_.Add(nullptr);
        parent->GroupText = group;
      }
    }
    TRVTreeNode* node = nodes_.Add(parent);
    node->Product = product;
    ++productNodes;
    // The first match in shown order wins if several entries carry the same model and dash code.
    if (!selected_ && IsReselected(*product, targetModel, targetDash, previous)) selected_ = node;
  }
  // With DisplayCount 20, five ungrouped products ask for 7 rows; a grouped tree asks for 22,
  // which SetHeightForRows cuts to 20.
  SetHeightForRows((grouped ? DisplayCount : productNodes) + 2);
}

void TRVProductTreeModel::SelectProduct(const std::string& model, const std::string& dash, bool includeNotInList) {
  TRVTreeNode* node = FindProductNode(nodes_, model, dash, includeNotInList);
  if (node != selected_) SetSelectedNode(node);
}

void TRVProductTreeModel::StepSelection(bool forward) {
  TRVTreeNode* node = selected_ ? (forward ? nodes_.Next(selected_) : nodes_.Previous(selected_)) : nodes_.First();
  // With nothing selected the search starts at the first node and must run forward even for
  // SelectPrevious; going back from a leading group node would leave the tree at once.
  const bool fromStart = !selected_;
  while (node && !node->Product) node = (forward || fromStart) ? nodes_.Next(node) : nodes_.Previous(node);
  // Stepping past either end leaves the selection as it is.
  if (node) SetSelectedNode(node);
}

void TRVProductTreeModel::SelectNext() { StepSelection(true); }
void TRVProductTreeModel::SelectPrevious() { StepSelection(false); }

std::string TRVProductTreeModel::GetNodeText(const TRVTreeNode* node) const {
  if (!node) return {};
  return node->Product ? ProductNodeText(*node->Product) : node->GroupText;
}

TRVNodeLook TRVProductTreeModel::GetNodeLook(const TRVTreeNode* node) const {
  TRVNodeLook look;
  if (!node->Product) {
    look.Pieces.push_back({node->GroupText, clNavy});
    return look;
  }
  const TRVProduct& p = *node->Product;
  const bool selected = node == selected_;
  // Status and highlight colours win over the selected row colour; bold text and the frame still
  // show the selection on such rows.
  look.Background = ProductRowColor(p);
  if (look.Background == clNone && selected) look.Background = kTreeSelectedRowColor;
  look.Pieces.push_back({ProductNodeText(p), p.InList ? clNavy : clGray});
  look.Bold = selected;
  look.StrikeOut = p.GetProductStatus() == kProductStatusInactive;
  look.ImageIndex = ProductImageIndex(p);
  look.Frame = selected;
  return look;
}

}  // namespace rv
