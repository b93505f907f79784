/*
 * Prepares the choice between local and server versions of products changed while disconnected.
 * BuildSyncGroups sorts the products and gathers them under sheet captions. The choice functions
 * then set each product's Checked flag, which means "keep the local one", and KeepCheckedOnly
 * finally reduces the list to those products.
 */
#include "client/SyncProductGroups.h"

#include "core/base/LocalTime.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"

namespace rv {

// Only the letters after the first are lowered: "SMITH" becomes "Smith", while "smith" stays as it
// is.
std::string SyncAuthorText(const std::string& author, TDateTime utc) {
  const std::string name = author.empty() ? std::string() : author.substr(0, 1) + LowerCase(author.substr(1));
  const TFormatSettings& settings = StoredFormatSettings();
  return name + " on " + FormatDateTime(settings.ShortDateFormat + " t", Norv_UTCToLocal(utc), settings);
}

std::string SyncProductText(const TRVProduct& product) {
  if (product.DashCode.empty()) return product.ModelNumber + " : " + product.ProductName;
  return product.ModelNumber + " (" + product.DashCode + ") : " + product.ProductName;
}

std::vector<TSyncGroup> BuildSyncGroups(TRVProductList& products, const TRVQuoteInfoList& sheets) {
  // Needed for the grouping below, which compares a product only with the last group; unsorted,
  // one sheet could appear several times.
  products.SortByCategory();
  std::vector<TSyncGroup> groups;
  for (int i = 0; i < products.Count(); ++i) {
    TSyncRow row;
    row.Product = products.GetItem(i);
    const TRVProduct& product = *row.Product;
    const int sheet = product.Category.empty() ? -1 : sheets.IndexOfFileName(product.Category);
    // A category with no matching sheet is shown under its own text.
    std::string caption = sheet >= 0 ? sheets.GetItem(sheet).GetCaption() : product.Category;
    if (caption.empty()) caption = "No Retailer Sheet";
    if (groups.empty() || !SameText(groups.back().Caption, caption)) groups.push_back(TSyncGroup{.Caption = caption});
    row.Name = SyncProductText(product);
    // The author field doubles as a marker here: with this value the row has no author or date to
    // show.
    row.PictureDifferent = product.LastAuthor == kPictureDifferent;
    if (row.PictureDifferent) {
      row.LocalText = row.ServerText = kPictureDifferent;
    } else {
      row.LocalText = SyncAuthorText(product.LastAuthor, product.LastRevised);
      // In these products BatchNumber and LastQuoted supply the server side's author and time.
      row.ServerText = SyncAuthorText(product.BatchNumber, product.LastQuoted);
    }
    groups.back().Rows.push_back(std::move(row));
  }
  // Has to wait until the groups have all their rows, since the choice is counted from them.
  for (TSyncGroup& group : groups) group.Choice = RowsChoice(group);
  return groups;
}

int RowsChoice(const TSyncGroup& group) {
  std::size_t local = 0;
  for (const TSyncRow& row : group.Rows) local += row.Product->Checked ? 1 : 0;
  // Of three rows, three checked give scLocal, none scServer and two scMixed. A group without rows
  // gives scLocal, as 0 equals 0.
  if (local == group.Rows.size()) return scLocal;
  return local == 0 ? scServer : scMixed;
}

void SetGroupChoice(TSyncGroup& group, int choice) {
  group.Choice = choice;
  // Mixed describes the rows as they are, so their flags are left alone.
  if (choice == scMixed) return;
  for (TSyncRow& row : group.Rows) row.Product->Checked = choice == scLocal;
}

bool ClickSyncRow(TSyncGroup& group, int row, bool shift) {
  // A click on row 5 and a shift-click on row 2 give the range 2 to 5; a further shift-click on
  // row 7 makes it 2 to 7. Without a start row, a shift-click acts as a plain click.
  if (shift && group.RangeStart >= 0) {
    if (row < group.RangeStart) {
      group.RangeEnd = group.RangeStart;
      group.RangeStart = row;
    } else {
      group.RangeEnd = row;
    }
    return true;
  }
  group.RangeStart = row;
  group.RangeEnd = -1;
  return false;
}

void ApplyToRange(TSyncGroup& group, bool keepLocal) {
  if (!group.HasRange()) return;
  // Both ends are included, and the size test stops a range reaching past the last row.
  for (int i = group.RangeStart; i <= group.RangeEnd && i < static_cast<int>(group.Rows.size()); ++i)
    group.Rows[i].Product->Checked = keepLocal;
  group.Choice = RowsChoice(group);
}

std::string SyncInstructions(const std::string& database, const std::string& title, const std::string& hostName) {
  std::string text = "Products listed below ";
  if (!database.empty()) text += "for database \"" + database + "\" ";
  return text + "have been modified since you were last connected to the " + title + " server on host \"" +
         hostName + "\"";
}

void KeepCheckedOnly(TRVProductList& products) {
  // Copies are taken before Clear empties the list. The list then holds new products, so flags set
  // through groups built earlier no longer reach it.
  std::vector<TRVProduct> kept;
  for (int i = 0; i < products.Count(); ++i)
    if (products.GetItem(i)->Checked) kept.push_back(*products.GetItem(i));
  products.Clear();
  for (const TRVProduct& product : kept) products.AddCopy(product);
}

}  // namespace rv
