/*
 * Holds the decisions of the product dialogs as functions that keep no state between calls. Model
 * number text is filtered by character and length, and its start is cleaned separately. For the
 * briefcase, VolumeSpaceOf measures a folder's volume, and CheckBriefcaseSpace adds up the checked
 * databases, builds a line for each volume and decides whether OK is enabled. The rest works out
 * panel looks, dialog texts, list items and selection ranges from the arguments alone.
 */
#include "client/ProductDialogRules.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "core/base/RecordLists.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// The full stop is allowed inside a model number but is not in this set, so a leading one stays.
bool IsLeadingMark(char c) { return c == '-' || c == '/' || c == '\\' || c == '_'; }

std::string Trim(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}

// Also cuts: text longer than width loses its end, which keeps the columns after it in line.
std::string PadRight(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string AlignRight(std::string text, std::size_t width) {
  // Text that is too long keeps its first characters, so the result is exactly width long either
  // way.
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

// A negative size counts as 0; cast directly, it would turn into a huge unsigned amount.
std::string Megabytes(std::int64_t bytes) { return FormatMegabytes(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0))); }

TSpaceLine SpaceLine(const char* label, const TVolumeSpace& volume, std::uint64_t required) {
  // Compared before subtracting, as the unsigned difference would wrap: 150000000 free gives 0,
  // and 250000000 gives 50000000.
  const std::uint64_t free = volume.FreeBytes > kSpaceReserve ? volume.FreeBytes - kSpaceReserve : 0;
  TSpaceLine line;
  line.Text = std::string(label) + "(" + volume.MountPoint + ")    Free=" +
              PadRight(FormatMegabytes(free), 11) + " Req=" + PadRight(FormatMegabytes(required), 11);
  // Equality counts as too little: with 50000000 left after the reserve, a need of 50000000 is red
  // and 49999999 is not.
  line.Red = free > 0 && required >= free;
  return line;
}

}  // namespace

bool IsModelNumberChar(char c) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool digit = c >= '0' && c <= '9';
  return letter || digit || c == '-' || c == '/' || c == '\\' || c == '_' || c == '.';
}

std::string FilterModelNumberText(std::string_view text, bool* dropped) {
  std::string kept;
  bool any = false;
  for (const char c : text) {
    // The limit counts kept characters, so dropped ones use up no room. An allowed character after
    // the sixteenth is dropped and reported too.
    if (IsModelNumberChar(c) && kept.size() < static_cast<std::size_t>(kModelNumberMaxLength))
      kept += c;
    else
      any = true;
  }
  if (dropped) *dropped = any;
  return kept;
}

std::string CleanModelNumberStart(std::string text) {
  text = Trim(text);
  while (!text.empty() && IsLeadingMark(text.front())) text = Trim(std::string_view(text).substr(1));
  return text;
}

TStatusPanelLook StatusPanelLook(int panelStatus, int currentStatus, bool hideQuoted) {
  const bool visible = !(hideQuoted && panelStatus == qsQuoted);
  // Depends on visible, so a hidden Quoted panel is never highlighted, even when it is the current
  // status.
  const bool highlighted = visible && panelStatus == currentStatus;
  return {visible, highlighted, highlighted ? kStatusPanelHighlight : kStatusPanelPlain};
}

TSetStatusLayout SetStatusLayout(bool hideQuoted) { return hideQuoted ? TSetStatusLayout{112, 178} : TSetStatusLayout{164, 229}; }

const TChecklistModeText& ChecklistModeText(int mode) {
  // Indexed by TChecklistMode, so the rows must stay in the order of its values.
  static constexpr TChecklistModeText kTexts[] = {
      {"Set Retailers Displayed", "Check all the retailer sheets you want to use"},
      {"Select Briefcase Databases", "Check all the databases you may need while on the road"},
      {"Set Categories to Find", "Check all categories to include in search criteria"},
      {"Set Users to Find", "Check all users to include in search criteria"},
      {"Set Status to Find", "Check all status to include in search criteria"},
      {"Set Brands to Find", "Check all brands to include in search criteria"},
  };
  return kTexts[mode >= cmRetailers && mode <= cmBrands ? mode : cmRetailers];
}

std::vector<std::string> DatabaseSizeItems(const TRVDatabaseSizeList& sizes) {
  std::vector<std::string> items;
  for (int i = 0; i < sizes.Count(); ++i) {
    const TRVDatabaseSize size = sizes.GetItem(i);
    items.push_back(PadRight(size.Name, 23) + " " + AlignRight(Megabytes(size.DataSize + size.PictureSize), 11) +
                    " " + AlignRight(Megabytes(size.DataSize), 11));
  }
  return items;
}

TVolumeSpace VolumeSpaceOf(const std::string& folder) {
  std::filesystem::path path(folder);
  if (folder.empty() || !path.is_absolute()) return {"?", 0};
  std::error_code error;
  while (!std::filesystem::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  struct statvfs volume {};
  struct stat start {};
  if (::statvfs(path.c_str(), &volume) != 0 || ::stat(path.c_str(), &start) != 0) return {"?", 0};
  // The mount point: the last folder upwards still on the same device.
  std::filesystem::path mount = path;
  // The root is its own parent, so the loop ends there at the latest. With /data on its own
  // device, /data/a/b climbs to /data/a and /data, then stops because / has another device number.
  for (std::filesystem::path up = path.parent_path(); up != mount; up = mount.parent_path()) {
    struct stat above {};
    if (::stat(up.c_str(), &above) != 0 || above.st_dev != start.st_dev) break;
    mount = up;
  }
  // Counts the blocks open to ordinary users, not those reserved for root, and widens before
  // multiplying so that large volumes do not overflow.
  return {mount.string(), static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize};
}

TSpaceCheck CheckBriefcaseSpace(const TRVDatabaseSizeList& sizes, const std::vector<bool>& checked,
                                bool includePictures, const TVolumeSpace& databaseVolume,
                                const TVolumeSpace& pictureVolume) {
  std::uint64_t data = 0, pictures = 0;
  for (int i = 0; i < sizes.Count(); ++i) {
    // A database beyond the end of checked counts as unchecked, so a shorter vector is accepted.
    if (static_cast<std::size_t>(i) >= checked.size() || !checked[static_cast<std::size_t>(i)]) continue;
    data += static_cast<std::uint64_t>(std::max<std::int64_t>(sizes.GetItem(i).DataSize, 0));
    if (includePictures) pictures += static_cast<std::uint64_t>(std::max<std::int64_t>(sizes.GetItem(i).PictureSize, 0));
  }
  TSpaceCheck check;
  check.Databases = SpaceLine("Databases ", databaseVolume, data);
  check.Pictures = SpaceLine("Pictures  ", pictureVolume, pictures);
  // With nothing checked, or only databases of size 0, the sum is 0 and OK stays off.
  check.OkEnabled = !check.Databases.Red && !check.Pictures.Red && data + pictures > 0;
  return check;
}

std::vector<int> ShiftClickRange(int lastIndex, int clickedIndex) {
  if (lastIndex < 0 || clickedIndex < 0 || lastIndex == clickedIndex) return {};
  std::vector<int> range;
  // Both ends are included and the order always rises: last 5 and clicked 2 give 2, 3, 4, 5.
  for (int i = std::min(lastIndex, clickedIndex); i <= std::max(lastIndex, clickedIndex); ++i) range.push_back(i);
  return range;
}

}  // namespace rv
