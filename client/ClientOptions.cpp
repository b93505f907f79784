/*
 * Translates between the user's options and their INI text, and advances the file's version
 * counter. The sort, group and arrangement choices each have one table of texts and option bits
 * that serves both reading and writing, so the two directions cannot drift apart. The recent
 * sheets are read by a function of their own but written with the rest: RecentSheets must be
 * filled before WriteClientOptions runs, or the stored names are blanked. Writing the options does
 * not raise the counter; that takes a separate call of IncreaseVersionNumber.
 */
#include "client/ClientOptions.h"

#include <charconv>
#include <limits>
#include <filesystem>
#include <system_error>

#include "client/ClientActions.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"

namespace rv {
namespace {

constexpr char kProductList[] = "PRODUCTLIST";
constexpr char kGeneral[] = "GENERAL";

struct TChoice {
  const char* Text;
  TRVProductSortOption Option;
};
// The order matters when writing: ChoiceText takes the first match, so an option word with both
// the name and date bits is stored as NAME.
constexpr TChoice kSorts[] = {{"MODEL", psSortModel}, {"NAME", psSortName}, {"DATE", psSortDate}};
constexpr TChoice kGroups[] = {{"CATEGORY", psGroupCategory}, {"STATUS", psGroupStatus}, {"USER", psGroupUser}};
constexpr TChoice kArranges[] = {{"CREATED", psArrangeCreated}, {"UNCREATED", psArrangeUncreated}};

// Adds at most one bit and clears none. Text outside the table, "NONE" included, leaves the
// options as they were.
template <std::size_t N>
void ReadChoice(TCustomIniFile& file, const char* key, const char* def, const TChoice (&choices)[N],
                TRVProductSortOptions& options) {
  const std::string value = file.ReadString(kProductList, key, def);
  for (const TChoice& choice : choices)
    if (SameText(value, choice.Text)) options.Include(choice.Option);
}

// The first choice whose bit is set, else fallback (nullptr: none).
template <std::size_t N>
const char* ChoiceText(const TRVProductSortOptions& options, const TChoice (&choices)[N], const char* fallback) {
  for (const TChoice& choice : choices)
    if (options.Has(choice.Option)) return choice.Text;
  return fallback;
}

// The default counts only for an absent key: VIEWPICTURES=YES reads as false although its default
// is true.
bool ReadTrueFalse(TCustomIniFile& file, const char* key, bool def) {
  return SameText(file.ReadString(kGeneral, key, def ? "TRUE" : "FALSE"), "TRUE");
}

std::string ExistingFolder(const std::string& folder) {
  // With an error_code a folder that cannot be examined raises nothing and counts as missing.
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : std::string();
}

std::string RecentKey(int index) { return "VIEWLASTSHEETS_" + std::to_string(index); }

}  // namespace

TClientOptions ReadClientOptions(TCustomIniFile& file) {
  TClientOptions options;
  // Drops the struct's preset model sort; otherwise a stored NAME would be added to it and two
  // sorts would be set.
  options.SortOptions = {};
  ReadChoice(file, "SORT", "MODEL", kSorts, options.SortOptions);
  ReadChoice(file, "GROUP", "NONE", kGroups, options.SortOptions);
  ReadChoice(file, "ARRANGE", "NONE", kArranges, options.SortOptions);
  options.ShowDeletedProducts = ReadTrueFalse(file, "SHOWDELETEDPRODUCTS", false);
  options.ShowInactiveProducts = file.ReadBool(kGeneral, "SHOWINACTIVEPRODUCTS", false);
  options.ViewPictures = ReadTrueFalse(file, "VIEWPICTURES", true);
  options.AutoDefaults = file.ReadInteger(kGeneral, "AUTODEFAULTS", 4);
  options.LastExportDir = ExistingFolder(file.ReadString(kGeneral, "LASTEXPORTDIR", ""));
  options.LastBatchDir = ExistingFolder(file.ReadString(kGeneral, "LASTBATCHDIR", ""));
  options.BatchType = file.ReadString(kGeneral, "BATCHTYPE", ".xml");
  return options;
}

// Empty slots are skipped, so names in slots 1 and 3 come back as elements 0 and 1.
std::vector<std::string> ReadRecentSheets(TCustomIniFile& file) {
  std::vector<std::string> sheets;
  for (int i = 1; i <= kRecentSheetsMax; ++i) {
    std::string name = file.ReadString(kGeneral, RecentKey(i), "");
    if (!name.empty()) sheets.push_back(std::move(name));
  }
  return sheets;
}

void WriteClientOptions(TCustomIniFile& file, const TClientOptions& options) {
  if (const char* sort = ChoiceText(options.SortOptions, kSorts, nullptr)) file.WriteString(kProductList, "SORT", sort);
  // Grouping by batch is stored as no grouping.
  file.WriteString(kProductList, "GROUP", ChoiceText(options.SortOptions, kGroups, "NONE"));
  file.WriteString(kProductList, "ARRANGE", ChoiceText(options.SortOptions, kArranges, "NONE"));
  file.WriteString(kGeneral, "SHOWDELETEDPRODUCTS", options.ShowDeletedProducts ? "TRUE" : "FALSE");
  file.WriteString(kGeneral, "VIEWPICTURES", options.ViewPictures ? "TRUE" : "FALSE");
  file.WriteBool(kGeneral, "SHOWINACTIVEPRODUCTS", options.ShowInactiveProducts);
  file.WriteInteger(kGeneral, "AUTODEFAULTS", options.AutoDefaults);
  file.WriteString(kGeneral, "LASTEXPORTDIR", options.LastExportDir);
  file.WriteString(kGeneral, "LASTBATCHDIR", options.LastBatchDir);
  file.WriteString(kGeneral, "BATCHTYPE", options.BatchType);
  file.WriteInteger(kGeneral, "VIEWLASTSHEETS_MAX", kRecentSheetsMax);
  // Every slot is written, the unused ones blank, so a shortened list does not bring old names
  // back.
  for (int i = 1; i <= kRecentSheetsMax; ++i) {
    const std::size_t index = static_cast<std::size_t>(i - 1);
    file.WriteString(kGeneral, RecentKey(i), index < options.RecentSheets.size() ? options.RecentSheets[index] : "");
  }
}

std::int32_t NextVersionNumber(TCustomIniFile& file, TVersionWrap wrap) {
  const std::string text = file.ReadString(kVersionSection, kVersionKey, "0");
  std::int64_t current = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), current);
  // Also resets a partly read number: "12x" parses as 12 but leaves text over, so it counts as 0
  // and the next version is 1.
  if (error != std::errc() || end != text.data() + text.size()) current = 0;
  return AdvanceVersionNumber(current, 1, wrap);
}

// The limit is tested before the step is added: 2147483640 plus 1 still gives 2147483641, and the
// next call wraps. A negative counter restarts at 1 whichever wrap is chosen.
std::int32_t AdvanceVersionNumber(std::int64_t current, std::int32_t step, TVersionWrap wrap) {
  const std::int32_t wrapped = wrap == TVersionWrap::ToZero ? 0 : 1;
  if (current > kVersionNumberLimit) return wrapped;
  if (current < 0) return 1;
  // Added in 64 bits, so a large step reaches the check below instead of overflowing.
  const std::int64_t next = current + step;
  return next > std::numeric_limits<std::int32_t>::max() ? wrapped : static_cast<std::int32_t>(next);
}

void IncreaseVersionNumber(TCustomIniFile& file, TVersionWrap wrap) {
  file.WriteInteger(kVersionSection, kVersionKey, NextVersionNumber(file, wrap));
}

}  // namespace rv
