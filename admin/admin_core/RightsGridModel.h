// The rights grid without its window: one row per sheet with the view,
// edit and pictures marks, built from an account's rights entry for one
// database and the server's sheet list, and the save rule that turns the
// rows back into the entry's three include/exclude lists.
//
// Row 0 of the model is the grid's first data row: the default for new
// sheets, which carries the three lists' modes.  Row 1 is always the master
// sheet, then every other sheet in list order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TRVQuoteInfoList;
class TRVUserDatabaseRights;

// The mark columns of the grid.
enum TRightsColumn : int { rcView = 0, rcEdit = 1, rcPictures = 2 };
inline constexpr int kRightsMarkColumns = 3;
inline constexpr const char* kMasterSheetName = "RVMaster";
inline constexpr const char* kDefaultRightsText = "Default setting for new sheets";
inline constexpr const char* kObsoletePrefix = "OBSOLETE ";

struct TRightsRow {
  std::array<bool, kRightsMarkColumns> Marks{};
  // The sheet cell: caption + "|" + file name (obsolete ones prefixed), or
  // the default row's text.
  std::string Text;

  // The text after the first "|" (the sheet's file name).
  std::string FileName() const;
};

// The default row, the master sheet (when the list holds one), then the
// other sheets in list order.
std::vector<TRightsRow> BuildRightsRows(const TRVUserDatabaseRights& rights, const TRVQuoteInfoList& sheets);

// Per column: the mode is 1 when the default row is marked, and the
// items are the file names of the sheet rows whose mark differs from it.
// The access flag and the other lists stay.
void SaveRightsRows(const std::vector<TRightsRow>& rows, TRVUserDatabaseRights& rights);

// The items of the Check All and Clear All menus.
enum class TRightsMenuItem { View = 1, Edit = 2, Pictures = 3, Selected = 4, AllThree = 5 };
// Sets (or clears) the item's column, or all three, in every row; Selected
// touches no column (the caller then applies the selected range).
void ApplyRightsMenuItem(std::vector<TRightsRow>& rows, TRightsMenuItem item, bool marked);

// How the sheet cell is drawn: the part before the first "|", split after
// the first ":" (the colon stays in Head); an "OBSOLETE " prefix (any
// case) is dropped and makes the text struck out.
struct TSheetCaption {
  std::string Head;
  std::string Tail;
  bool Obsolete = false;
};
TSheetCaption SplitSheetCaption(std::string_view text);

// The width of the sheet column in a grid clientWidth wide.
int SheetColumnWidth(int clientWidth);
inline constexpr int kRightsMarkColumnWidth = 48;
inline constexpr int kRightsRowHeight = 18;

}  // namespace rv
