/*
 * Turns an account's three include/exclude lists into rows of marks and back again. Building asks
 * a rights index for each sheet's bits, while saving looks at the marks alone and rewrites the
 * lists from how each row differs from row 0. Row 0 therefore has to stay first between the two,
 * whatever is done to the marks.
 */
#include "admin/admin_core/RightsGridModel.h"

#include <cassert>

#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Takes const and mutable rights alike, so building and saving share one mapping from column to
// list. The assert leaves rcPictures as the one column that reaches the last return.
template <class TRights>
auto& ListOf(TRights& rights, int column) {
  assert(column >= 0 && column < kRightsMarkColumns);
  if (column == rcView) return rights.ViewList;
  if (column == rcEdit) return rights.EditList;
  return rights.PictureList;
}

TRightsRow SheetRow(const TRVSheetRightsIndex& rights, const TRVQuoteInfo& sheet) {
  const int bits = rights.GetSheetRights(sheet.FileName);
  TRightsRow row;
  row.Text = ((bits & srObsolete) ? kObsoletePrefix : "") + sheet.GetCaption() + "|" + sheet.FileName;
  row.Marks = {(bits & srView) != 0, (bits & srEdit) != 0, (bits & srPictures) != 0};
  return row;
}

}  // namespace

std::string TRightsRow::FileName() const {
  const std::size_t bar = Text.find('|');
  return bar == std::string::npos ? std::string() : Text.substr(bar + 1);
}

std::vector<TRightsRow> BuildRightsRows(const TRVUserDatabaseRights& rights, const TRVQuoteInfoList& sheets) {
  std::vector<TRightsRow> rows(1);
  rows[0].Text = kDefaultRightsText;
  for (int c = 0; c < kRightsMarkColumns; ++c)
    rows[0].Marks[c] = ListOf(rights, c).Mode == 1;
  // The first name match wins. A master of -1 means none was found, and the second loop then skips
  // no sheet.
  int master = -1;
  for (int i = 0; i < sheets.Count() && master < 0; ++i)
    if (SameText(sheets.GetItem(i).FileName, kMasterSheetName)) master = i;
  const TRVSheetRightsIndex index(rights);
  rows.reserve(static_cast<std::size_t>(sheets.Count()) + 1);
  if (master >= 0) rows.push_back(SheetRow(index, sheets.GetItem(master)));
  for (int i = 0; i < sheets.Count(); ++i)
    if (i != master) rows.push_back(SheetRow(index, sheets.GetItem(i)));
  return rows;
}

void SaveRightsRows(const std::vector<TRightsRow>& rows, TRVUserDatabaseRights& rights) {
  assert(!rows.empty() && "the default row is always there");
  for (int c = 0; c < kRightsMarkColumns; ++c) {
    const bool fallback = rows[0].Marks[c];
    TIncludeExcludeList& list = ListOf(rights, c);
    list.Mode = fallback ? 1 : 0;
    list.Items.clear();
    // Only exceptions to the default are stored: with row 0 marked, sheet A marked and sheet B
    // not, the list gets mode 1 and the single item B.
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r].Marks[c] != fallback) list.Items.push_back(rows[r].FileName());
  }
}

void ApplyRightsMenuItem(std::vector<TRightsRow>& rows, TRightsMenuItem item, bool marked) {
  if (item == TRightsMenuItem::Selected) return;
  // Row 0 is included, so marking a whole column also changes the default, and a save then stores
  // mode 1 with no items.
  for (TRightsRow& row : rows)
    for (int c = 0; c < kRightsMarkColumns; ++c)
      if (item == TRightsMenuItem::AllThree || static_cast<int>(item) == c + 1) row.Marks[c] = marked;
}

TSheetCaption SplitSheetCaption(std::string_view text) {
  text = text.substr(0, text.find('|'));
  TSheetCaption caption;
  const std::string_view prefix = kObsoletePrefix;
  if (text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix)) {
    caption.Obsolete = true;
    text.remove_prefix(prefix.size());
  }
  // "obsolete Food: Fresh|x" ends as Head "Food:" and Tail " Fresh"; without a colon the whole
  // text goes to Head.
  const std::size_t colon = text.find(':');
  const std::size_t split = colon == std::string_view::npos ? text.size() : colon + 1;
  caption.Head = std::string(text.substr(0, split));
  caption.Tail = std::string(text.substr(split));
  return caption;
}

int SheetColumnWidth(int clientWidth) { return clientWidth - kRightsMarkColumns * kRightsMarkColumnWidth - 4; }

}  // namespace rv
