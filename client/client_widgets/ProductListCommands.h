// The View commands of the main window that order and choose what the
// product list and the retailer tree show: the sort, group and arrange
// family, the Sort Product List pop-up, inactive products and pictures,
// the master and last retailer sheet, the ten "View Last Sheet" entries,
// the retailers displayed, the sheet name to the clipboard and the master
// sheet's zoom.  The rules are client/ProductListViews'.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ProductListViews.h"

class QMenu;

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TRVForm;
class TRVQuoteInfo;

class TProductListCommands {
public:
  TProductListCommands(TClientMainWindow& window, TSheetProductBinding& products, std::function<TRVForm*()> master);

  // Binds every command of the family to the window's actions.
  void Bind();

  // The option word from the checked commands onto the tree, rebuilt.
  void FilterProducts();
  void SortProductList();
  void ShowInactiveProducts();
  void ShowPictures();
  void MasterSheet();
  void QuoteSheet();
  void ViewLastSheet(int tag);
  void SetRetailersDisplayed();
  void SheetNameToClipboard();
  void ZoomIn();

  // The recent list follows sheet (null: only the entries are rebuilt);
  // the View menu's entries show the list.
  void CorrectViewLastActions(const TRVQuoteInfo* sheet, bool remove);
  void ShowSheetNotFound(const TRecentSheet& sheet);
  // The stored recent sheets of a newly activated database.
  void LoadRecentSheets();
  const TRecentSheets& Recent() const { return recent_; }
  // The batch switch's grouping: Group by Batch or Do Not Group.
  void GroupByBatch(bool on);

  // The retailers check list: captions in, checks in and out; false when
  // cancelled.  The dialog when unset.
  std::function<bool(const std::vector<std::string>& captions, std::vector<bool>& checks)> AskRetailers;

private:
  void LogEvent(const std::string& text);
  void StoreRecent();

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  std::function<TRVForm*()> master_;
  TRecentSheets recent_;
};

}  // namespace rv
