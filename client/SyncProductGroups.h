// What the sync dialog shows and decides, without the widgets: the
// conflicting products grouped by their sheet, each row's texts, the
// choice of each group (local, server or mixed) and the row ranges that a
// shift-click selects.  An entry's Checked means the server keeps the
// local version.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/Products.h"

namespace rv {

class TRVQuoteInfoList;

// The server's mark of an entry whose picture files differ.
inline constexpr char kPictureDifferent[] = "Picture Different";

enum TSyncChoice : int { scLocal = 0, scServer = 1, scMixed = 2 };

struct TSyncRow {
  std::shared_ptr<TRVProduct> Product;  // the dialog's copy
  bool PictureDifferent = false;
  std::string Name, LocalText, ServerText;
};

struct TSyncGroup {
  std::string Caption;
  std::vector<TSyncRow> Rows;
  int Choice = scServer;
  bool Expanded = false;
  int RangeStart = -1, RangeEnd = -1;
  bool HasRange() const { return RangeStart >= 0 && RangeEnd >= 0; }
};

// "Upper" + "lower" case of the author, " on ", the local time.
std::string SyncAuthorText(const std::string& author, TDateTime utc);
// The model number, the dash code in brackets when there is one, the name.
std::string SyncProductText(const TRVProduct& product);

// The groups of the products (sorted by sheet first), captioned with the
// sheet's caption, the raw sheet file name when the sheet is unknown, or
// "No Retailer Sheet".
std::vector<TSyncGroup> BuildSyncGroups(TRVProductList& products, const TRVQuoteInfoList& sheets);

// 0 when every row keeps the local version, 1 when none does, else 2.
int RowsChoice(const TSyncGroup& group);
void SetGroupChoice(TSyncGroup& group, int choice);
// A click on a row: with shift and a start, the range runs to it (the
// start moving up when the row is above); otherwise the row starts a new
// range.  Answers whether a full range is selected.
bool ClickSyncRow(TSyncGroup& group, int row, bool shift);
void ApplyToRange(TSyncGroup& group, bool keepLocal);

// The dialog's first instruction line.
std::string SyncInstructions(const std::string& database, const std::string& title, const std::string& hostName);

// The entries whose local version the server keeps.
void KeepCheckedOnly(TRVProductList& products);

}  // namespace rv
