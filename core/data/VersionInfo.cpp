/*
 * Keeps the program's single edition record and answers whether its masks admit a sheet or a
 * table.
 */
#include "core/data/VersionInfo.h"

#include "core/data/DataGridBytes.h"
#include "platform/text/Wildcard.h"

namespace rv {

namespace {

std::string_view WithoutFolder(std::string_view name) {
  const std::size_t p = name.find_last_of("/\\");
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

// True when name matches one of the ';'-separated masks.  The list is trimmed
// as a whole; empty pieces match nothing.
bool MatchesAnyMask(std::string_view name, std::string_view masks) {
  masks = TrimControl(masks);
  while (!masks.empty()) {
    const std::size_t p = masks.find(';');
    // Without a further ";" p is npos and substr takes the whole rest. "KOLV_*;_*" is tried as
    // "KOLV_*", then as "_*".
    const std::string_view mask = masks.substr(0, p);
    if (!mask.empty() && MatchesMask(name, mask)) return true;
    if (p == std::string_view::npos) break;
    masks.remove_prefix(p + 1);
  }
  return false;
}

}  // namespace

TRVVersionInfo& RVVersionInfo() {
  // Created with its defaults on the first call; every caller gets the same object.
  static TRVVersionInfo info;
  return info;
}

bool IsSheetFileAllowed(std::string_view fileName) {
  const std::string_view name = WithoutFolder(fileName);
  const TRVVersionInfo& v = RVVersionInfo();
  // Exclusion wins: with the default masks "_Door.rvx" matches "*" but also "_*", so it is
  // refused.
  return MatchesAnyMask(name, v.AllowedSheetMasks) && !MatchesAnyMask(name, v.ExcludedSheetMasks);
}

bool IsMainTableAllowed(std::string_view tableName) {
  return MatchesAnyMask(WithoutFolder(tableName), RVVersionInfo().AllowedTableMasks);
}

}  // namespace rv
