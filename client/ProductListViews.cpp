/*
 * Drives three lookups from one command table: the product list's option word, the event line of a
 * command and the menu order of the commands. Beside that it keeps the recently viewed sheets and
 * applies the retailer visibility choices. The recent list is filled by Assign from stored names,
 * reordered by Correct, shortened by Trim and read by EntryCaption with tags that start at 1.
 * ApplyRetailersDisplayed sets the sheets' flags first and writes the sheets file once at the end.
 */
#include "client/ProductListViews.h"

#include <algorithm>
#include <filesystem>

#include "client/ClientOptions.h"
#include "client/SheetList.h"
#include "core/data/QuoteInfo.h"
#include "core/base/MessageMarkup.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"

namespace rv {

namespace {

using A = TClientAction;

// Family is used as an index into the four-element taken array of ProductOptionWord, so a new
// family number above 3 needs a larger array there.
struct TListCommand {
  TClientAction Action;
  int Family;  // 1 sort, 2 group, 3 arrange
  int Option;  // TRVProductSortOption, -1 for "none"
  const char* EventLine;
};

// The order of the rows is part of the behaviour: within a family the first checked row wins, and
// ProductListActions hands the commands out in this order.
constexpr TListCommand kListCommands[] = {
    {A::ProductSortModel, 1, psSortModel, "Sort by Model"},
    {A::ProductSortName, 1, psSortName, "Sort by Name"},
    {A::ProductSortDate, 1, psSortDate, "Sort by Date"},
    {A::ProductGroupNone, 2, -1, "Sort by Group"},
    {A::ProductGroupCategory, 2, psGroupCategory, "Sort by Category"},
    {A::ProductGroupStatus, 2, psGroupStatus, "Sort by Status"},
    {A::ProductGroupUser, 2, psGroupUser, "Sort by User"},
    {A::ProductGroupBatch, 2, psGroupBatch, "Sort by Batch"},
    {A::ProductArrangeNone, 3, -1, "Arrange by None"},
    {A::ProductArrangeCreated, 3, psArrangeCreated, "Arrange by Created Products"},
    {A::ProductArrangeUncreated, 3, psArrangeUncreated, "Arrange by Uncreated Products"},
};

}  // namespace

TRVProductSortOptions ProductOptionWord(const std::function<bool(TClientAction)>& checked) {
  TRVProductSortOptions word;
  bool taken[4] = {};
  for (const TListCommand& command : kListCommands) {
    // A "none" row is skipped without marking its family as taken, so a real option checked beside
    // it still counts. With the name and date sorts both checked, the name row comes first and
    // sets taken[1], and the date row is then passed over without asking checked.
    if (taken[command.Family] || command.Option < 0 || !checked(command.Action)) continue;
    word.Include(static_cast<TRVProductSortOption>(command.Option));
    taken[command.Family] = true;
  }
  return word;
}

std::string ProductListEventLine(TClientAction action) {
  for (const TListCommand& command : kListCommands)
    if (command.Action == action) return command.EventLine;
  return {};
}

const std::vector<TClientAction>& ProductListActions() {
  // Built once, on the first call, and kept for the life of the program, so callers may hold on to
  // the returned reference.
  static const std::vector<TClientAction> actions = [] {
    std::vector<TClientAction> list;
    for (const TListCommand& command : kListCommands) list.push_back(command.Action);
    return list;
  }();
  return actions;
}

// ---- the recent sheets --------------------------------------------------------

std::vector<std::string> TRecentSheets::FileNames() const {
  std::vector<std::string> names;
  for (const TRecentSheet& sheet : items_) names.push_back(sheet.FileName);
  return names;
}

void TRecentSheets::Assign(const std::vector<std::string>& fileNames, const std::vector<const TRVQuoteInfo*>& sheets) {
  items_.clear();
  for (const std::string& name : fileNames) {
    // The sheets' pointers are followed without a null check, so the list must hold none. The
    // entry takes the sheet's own spelling of the file name, and its caption is a copy that
    // doesn't follow a later change of the sheet.
    const auto found = std::find_if(sheets.begin(), sheets.end(),
                                    [&name](const TRVQuoteInfo* sheet) { return SameText(sheet->FileName, name); });
    if (found != sheets.end()) items_.push_back({(*found)->FileName, (*found)->GetCaption()});
  }
}

void TRecentSheets::Correct(const TRecentSheet& sheet, bool remove) {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [&sheet](const TRecentSheet& item) { return SameText(item.FileName, sheet.FileName); });
  if (found != items_.end()) {
    // Copied before the erase, which invalidates the iterator. A listed sheet keeps its stored
    // caption when it moves up; the caller's caption counts just for a sheet that was not listed.
    const TRecentSheet kept = *found;
    items_.erase(found);
    if (!remove) items_.insert(items_.begin(), kept);
  } else if (!remove) {
    items_.insert(items_.begin(), sheet);
  }
}

std::string TRecentSheets::EntryCaption(int tag) const {
  RV_ASSERT(tag >= 1);
  // Tag 1 is the first entry, so with two entries tag 2 reads index 1 and tag 3 gives an empty
  // text.
  if (Count() < tag) return {};
  return "&" + std::to_string(tag) + " >> " + items_[static_cast<std::size_t>(tag - 1)].Caption;
}

void TRecentSheets::Trim(int count) {
  // A negative count is raised to 0 and empties the list; a count at or above the current size
  // changes nothing.
  if (Count() > count) items_.resize(static_cast<std::size_t>(std::max(count, 0)));
}

TClientMessage SheetNotFoundMessage(const std::string& caption) {
  return {1, "Cannot Find " + caption,
          "<fs9>Unable to find " + EscapeMessageMarkup(caption) +
              " form<fs8><>This retailer quote form may be hidden, or has<fs8>been deleted from the system"
              "<><Bfs8>Use the \"Set Retailers Displayed\" function on<Bfs8>the \"View\" menu to make hidden quote "
              "forms visible",
          {"OK"}};
}

// ---- the retailers displayed -----------------------------------------------------

void ApplyRetailersDisplayed(const std::vector<TRetailerShown>& choices, TMemIniFile* sheetsFile) {
  // The keys are read once before the loop. That is enough, because the loop writes to names
  // already among them and so adds no key.
  std::vector<std::string> keys;
  if (sheetsFile) keys = sheetsFile->ReadSection(kSheetsSection);
  for (const TRetailerShown& choice : choices) {
    RV_ASSERT(choice.Sheet != nullptr);
    choice.Sheet->Visible = choice.Visible;
    if (!sheetsFile) continue;
    const bool named = std::any_of(keys.begin(), keys.end(),
                                   [&](const std::string& key) { return SameText(key, choice.Sheet->FileName); });
    if (named) sheetsFile->WriteString(kSheetsSection, choice.Sheet->FileName, choice.Visible ? "TRUE" : "FALSE");
  }
  // Without a file name or a file on disk the new values stay in the TMemIniFile object and
  // nothing is written, so this step doesn't create a sheets file.
  if (sheetsFile && !sheetsFile->FileName().empty() && std::filesystem::exists(sheetsFile->FileName()))
    WriteIniWithBackup(*sheetsFile, TVersionWrap::ToOne);
}

}  // namespace rv
