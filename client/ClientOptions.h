// The per-user options file's values ("<user>_Options.ini"): how the
// product list is sorted, grouped and arranged, which products and
// pictures show, the last folders used and the recently viewed sheets;
// read from and written into the file's sections "PRODUCTLIST" and
// "GENERAL".  The section "EXPORT_FILENAMES" belongs to the export name
// command and is never touched here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Products.h"

namespace rv {

class TCustomIniFile;

struct TClientOptions {
  // The product tree's option word: one sort, at most one group and at
  // most one arrangement bit.
  TRVProductSortOptions SortOptions = TRVProductSortOptions::Of({psSortModel});
  bool ShowDeletedProducts = false;
  bool ShowInactiveProducts = false;
  bool ViewPictures = true;
  int AutoDefaults = 4;
  std::string LastExportDir;
  std::string LastBatchDir;
  std::string BatchType = ".xml";
  std::vector<std::string> RecentSheets;  // file names, most recent first
};

// Reads every key in the file's order of meaning; an absent key gives its
// default, a value outside its set its fallback (SORT checks nothing, GROUP
// and ARRANGE none), an AUTODEFAULTS that is no integer 4, and a last
// folder that does not exist is forgotten.  The recent sheets are left to
// the database activation (ReadRecentSheets).
TClientOptions ReadClientOptions(TCustomIniFile& file);
std::vector<std::string> ReadRecentSheets(TCustomIniFile& file);
// Writes the keys; SORT stays as it was when the option word has no sort.
void WriteClientOptions(TCustomIniFile& file, const TClientOptions& options);

// The file's change counter ("INCREMENTING_VERSION", "VERSION_NUMBER") as
// the next writer sets it: one more, and past 2147483640 back to 1 (to 0
// for the sheet list's pruning).  A value that reads as no number counts as
// 0, so a damaged counter never stops a save.
enum class TVersionWrap { ToOne, ToZero };
std::int32_t NextVersionNumber(TCustomIniFile& file, TVersionWrap wrap = TVersionWrap::ToOne);
// The same rule for a counter read as current and raised by step: past the
// limit, or past what a 32-bit reader holds, it wraps.
std::int32_t AdvanceVersionNumber(std::int64_t current, std::int32_t step, TVersionWrap wrap = TVersionWrap::ToOne);
void IncreaseVersionNumber(TCustomIniFile& file, TVersionWrap wrap = TVersionWrap::ToOne);

inline constexpr char kVersionSection[] = "INCREMENTING_VERSION";
inline constexpr char kVersionKey[] = "VERSION_NUMBER";
inline constexpr std::int32_t kVersionNumberLimit = 2147483640;

}  // namespace rv
