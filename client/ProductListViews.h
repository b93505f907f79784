// How the main window's product list is ordered and which sheets it offers:
// the option word built from the sort, group and arrange commands, their
// event lines, the recently viewed sheets behind the View menu's "View Last
// Sheet" entries, the warning for a recent sheet that is gone, and the
// retailers the user chose to see written back to the sheets file.  The
// window checks the commands and shows the menus; this holds the rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ClientActions.h"
#include "client/SessionCommands.h"
#include "core/data/Products.h"

namespace rv {

class TMemIniFile;
class TRVQuoteInfo;

// The tree's option word: the first checked sort (model, name, date), the
// first checked group (category, status, user, batch), then "created
// first" before "uncreated first".  The word's bits are the options' own:
// sort 1/2/4, arrange 8/16, group 32/64/128/256.
TRVProductSortOptions ProductOptionWord(const std::function<bool(TClientAction)>& checked);
// The event-log line of a sort, group or arrange command; "" for others.
std::string ProductListEventLine(TClientAction action);
// The sort, group and arrange commands, in the menu's order.
const std::vector<TClientAction>& ProductListActions();

struct TRecentSheet {
  std::string FileName;
  std::string Caption;
};

// The recently viewed sheets, most recent first.
class TRecentSheets {
public:
  const std::vector<TRecentSheet>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // The file names as the options file keeps them.
  std::vector<std::string> FileNames() const;
  // The stored file names, each with its caption from sheets (names no
  // sheet of the list carries are dropped).
  void Assign(const std::vector<std::string>& fileNames, const std::vector<const TRVQuoteInfo*>& sheets);
  // The sheet (compared by file name, ignoring case) is removed, or moved
  // to the top, or inserted at the top when it was not listed.
  void Correct(const TRecentSheet& sheet, bool remove);
  // "&" + tag + " >> " + caption, or "" when the list has fewer entries.
  std::string EntryCaption(int tag) const;
  // Entries past count fall off the end.
  void Trim(int count);

private:
  std::vector<TRecentSheet> items_;
};

// "Cannot Find <caption>": the sheet may be hidden or deleted.
TClientMessage SheetNotFoundMessage(const std::string& caption);

// One sheet of the Set Retailers Displayed list and its new check.
struct TRetailerShown {
  TRVQuoteInfo* Sheet = nullptr;
  bool Visible = true;
};
// Every sheet's Visible flag follows its check; the sheets file keeps the
// checks of the sheets it already names ("TRUE"/"FALSE"; a sheet without
// a key keeps its choice in memory only).  When the file exists on disk it
// is copied to its ".bak" twin, its VERSION_NUMBER moves on (wrapping to 1)
// and it is written.  sheetsFile may be null: only the flags change.
void ApplyRetailersDisplayed(const std::vector<TRetailerShown>& choices, TMemIniFile* sheetsFile);

}  // namespace rv
