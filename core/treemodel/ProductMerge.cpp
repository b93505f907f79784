/*
 * Turns product lists into the entries a tree shows. The master tree filters and copies one list;
 * the sheet tree walks two lists once, side by side, so both must already be in CompareModelDash
 * order or matches are missed. Shown entries are fresh copies that can carry tree flags and batch
 * marks without touching the lists, while Missing hands back the sheet's own objects.
 */
#include "core/treemodel/ProductMerge.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"

namespace rv {

bool IsShownMasterProduct(const TRVProduct& product, bool showInactive) {
  const auto status = product.GetProductStatus();
  if (status == kProductStatusDelete) return false;
  return status != kProductStatusInactive || showInactive;
}

int CompareModelDash(const TRVProduct& a, const TRVProduct& b) {
  const int byModel = CompareText(a.ModelNumber, b.ModelNumber);
  return byModel != 0 ? byModel : CompareText(a.DashCode, b.DashCode);
}

namespace {

std::shared_ptr<TRVProduct> TreeCopy(const TRVProduct& source, bool inMaster, bool inList,
                                     const TRVBatchMarker& batch) {
  auto copy = std::make_shared<TRVProduct>(source);
  copy->InMaster = inMaster;
  copy->InList = inList;
  copy->BatchNumber = batch.MarkOf(source);
  return copy;
}

}  // namespace

TRVProductEntries MasterTreeEntries(const TRVProductEntries& master, bool showInactive,
                                    const TRVBatchMarker& batch) {
  TRVProductEntries shown;
  for (const auto& m : master)
    if (IsShownMasterProduct(*m, showInactive)) shown.push_back(TreeCopy(*m, true, true, batch));
  return shown;
}

TRVSheetMerge MergeSheetProducts(const TRVProductEntries& master, const TRVProductEntries& sheet,
                                 bool showInactive, const TRVBatchMarker& batch) {
  TRVSheetMerge merge;
  std::size_t s = 0;  // the first sheet entry not yet placed
  const auto moveMissingBefore = [&](const TRVProduct& m) {
    while (s < sheet.size() && CompareModelDash(m, *sheet[s]) > 0) merge.Missing.push_back(sheet[s++]);
  };
  // With master A, C and sheet B, C, D: A is shown grey, B goes to Missing when C is reached, C is
  // merged, and D is left for the loop after the last master product.
  for (const auto& mp : master) {
    const TRVProduct& m = *mp;
    if (m.GetProductStatus() == kProductStatusDelete) continue;  // its sheet entry counts as missing
    moveMissingBefore(m);
    // After moveMissingBefore, sheet[s] is the first entry not sorting below m, so one comparison
    // settles whether the sheet has it.
    const bool sheetHasIt = s < sheet.size() && CompareModelDash(m, *sheet[s]) == 0;
    if (!IsShownMasterProduct(m, showInactive)) {
      if (sheetHasIt) ++s;  // hidden with its master entry
      continue;
    }
    if (!sheetHasIt) {
      auto entry = TreeCopy(m, true, false, batch);
      entry->SetQuoteStatus(kQuoteStatusWorkInProgress);
      merge.Shown.push_back(std::move(entry));
      continue;
    }
    const TRVProduct& sp = *sheet[s++];
    auto entry = TreeCopy(sp, true, true, batch);
    // Fields not overwritten from here on keep the sheet's values.
    entry->Category = m.Category;
    entry->ProductName = m.ProductName;
    entry->HighlightColor = m.HighlightColor;
    entry->BrandName = m.BrandName;
    entry->LastRevised = std::max(m.LastRevised, sp.LastRevised);
    merge.Shown.push_back(std::move(entry));
  }
  // Sheet products sorting after the last master product are missing too.
  while (s < sheet.size()) merge.Missing.push_back(sheet[s++]);
  return merge;
}

}  // namespace rv
