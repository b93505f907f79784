// What the small product dialogs decide, kept apart from their widgets so
// it can be checked without a display: the model number's allowed keys and
// clean-up, the set-status panels, and the check list's modes, database
// size items, space lines and shift-click ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Colors.h"

namespace rv {

class TRVDatabaseSizeList;

// ---- Create product ----
inline constexpr int kModelNumberMaxLength = 16;
// Letters, digits, "-", "/", "\", "_" and ".".  A model number is data for
// the product tables, never part of a path.
bool IsModelNumberChar(char c);
// The text with every character a key would not have typed dropped and cut
// to the edit's length; dropped tells whether anything went (the edit
// beeps).  A paste passes through here as typing does.
std::string FilterModelNumberText(std::string_view text, bool* dropped = nullptr);
// A leading "-", "/", "\" or "_" removed and the rest trimmed, until the
// text starts otherwise.
std::string CleanModelNumberStart(std::string text);

// ---- Set status ----
// The low byte of the product status word.
enum TProductQuoteStatus : int { qsLocked = 1, qsQuoted = 2, qsWorkInProgress = 3 };
struct TStatusPanelLook {
  bool Visible;
  bool Highlighted;  // single border and kStatusPanelHighlight
  TColor Color;
};
inline constexpr TColor kStatusPanelHighlight = 11075069;
inline constexpr TColor kStatusPanelPlain = 14215660;
TStatusPanelLook StatusPanelLook(int panelStatus, int currentStatus, bool hideQuoted);
// The buttons' top and the dialog's height, with and without "Quoted".
struct TSetStatusLayout {
  int ButtonTop, Height;
};
TSetStatusLayout SetStatusLayout(bool hideQuoted);

// ---- Check list ----
enum TChecklistMode : int {
  cmRetailers = 0,
  cmBriefcase = 1,
  cmCategories = 2,
  cmUsers = 3,
  cmStatus = 4,
  cmBrands = 5,
};
struct TChecklistModeText {
  const char* Caption;
  const char* Instruction;
};
// Mode 0 for a mode outside 0-5.
const TChecklistModeText& ChecklistModeText(int mode);

// One item per database: the name padded or cut to 23, a blank, data +
// picture size, a blank, data size, each right-aligned in 11 characters.
std::vector<std::string> DatabaseSizeItems(const TRVDatabaseSizeList& sizes);

// The free space of the volume holding a folder.
struct TVolumeSpace {
  std::string MountPoint;  // "?" when the folder is not absolute or unknown
  std::uint64_t FreeBytes = 0;
};
// statvfs on the folder (its nearest existing parent), the mount point
// found by walking up while the device stays the same.
TVolumeSpace VolumeSpaceOf(const std::string& folder);
using TVolumeSpaceProc = std::function<TVolumeSpace(const std::string& folder)>;

// A margin that the copies must leave free on the volume.
inline constexpr std::uint64_t kSpaceReserve = 200000000;
inline constexpr TColor kSpaceLinePlain = 5329233;

struct TSpaceLine {
  std::string Text;
  bool Red = false;  // free space above 0 and the required amount at least that
};
struct TSpaceCheck {
  TSpaceLine Databases, Pictures;
  bool OkEnabled = false;  // no red line and something required
};
// Checked is index-parallel to sizes.
TSpaceCheck CheckBriefcaseSpace(const TRVDatabaseSizeList& sizes, const std::vector<bool>& checked,
                                bool includePictures, const TVolumeSpace& databaseVolume,
                                const TVolumeSpace& pictureVolume);

// Shift-click: the items from the smaller to the larger of last and
// clicked, all to be given the clicked item's new state; empty when there
// is no last item or the two are the same.
std::vector<int> ShiftClickRange(int lastIndex, int clickedIndex);

}  // namespace rv
