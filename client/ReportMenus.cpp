/*
 * Builds the report menus as trees and finds attachment reports in the report list. Titles are
 * split at backslashes into a path of sub-menus, and adding and finding walk that path in the same
 * way, so a title leads back to the entry it created. Tags are positions in the report list or in
 * the custom file list, so a menu has to be rebuilt when its list changes.
 */
#include "client/ReportMenus.h"

#include <algorithm>
#include <filesystem>

#include "client/OutputFileNames.h"
#include "core/data/QuoteInfo.h"
#include "output/reports/RVCustomReports.h"
#include "output/reports/RVReports.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// Returns at least one part, so callers may use back() unchecked: "Sales\Monthly" gives "Sales"
// and "Monthly", an empty title gives one empty part.
std::vector<std::string> SplitTitle(const std::string& title) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = title.find('\\', start)) != std::string::npos; start = at + 1)
    parts.push_back(title.substr(start, at - start));
  parts.push_back(title.substr(start));
  return parts;
}

// A sub-menu and a plain entry may share a caption, as the kind must match too. The pointer goes
// into the vector and is lost once that vector grows.
TReportMenuItem* FindChild(std::vector<TReportMenuItem>& items, const std::string& caption, bool subMenu) {
  for (TReportMenuItem& item : items)
    if (item.SubMenu == subMenu && item.Caption == caption) return &item;
  return nullptr;
}

bool HasType(const TRVScriptableReport& report, std::string_view type) {
  return std::any_of(report.ReportTypes.begin(), report.ReportTypes.end(),
                     [type](const std::string& t) { return SameText(t, type); });
}

std::string BaseNameWithoutExtension(const std::string& name) {
  std::string base = FromWindowsPath(name);
  // The folder is cut off before the dot is searched, so a dot in a folder name is not taken for
  // an extension. Only the last extension goes: "Forms\Base.v2.tpl" gives "Base.v2".
  if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return base;
}

}  // namespace

TReportMenuItem* TReportMenu::Find(const std::string& title, const std::string& displayTitle) {
  const std::vector<std::string> parts = SplitTitle(title);
  std::vector<TReportMenuItem>* level = &items_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    TReportMenuItem* sub = FindChild(*level, parts[i], true);
    if (sub == nullptr) return nullptr;
    level = &sub->Children;
  }
  return FindChild(*level, displayTitle.empty() ? parts.back() : displayTitle, false);
}

void TReportMenu::AddItem(const std::string& title, const std::string& displayTitle, int tag) {
  const std::vector<std::string> parts = SplitTitle(title);
  std::vector<TReportMenuItem>* level = &items_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    TReportMenuItem* sub = FindChild(*level, parts[i], true);
    // From here on only the children of this entry can grow, so the pointers on the path stay
    // valid.
    if (sub == nullptr) sub = &level->emplace_back(TReportMenuItem{parts[i], -1, true, {}});
    level = &sub->Children;
  }
  const std::string caption = displayTitle.empty() ? parts.back() : displayTitle;
  if (TReportMenuItem* existing = FindChild(*level, caption, false)) {
    existing->Tag = tag;
    return;
  }
  level->push_back(TReportMenuItem{caption, tag, false, {}});
}

void BuildReportsMenu(TReportMenu& menu, const TRVReportList& list, bool master, const TRVQuoteInfo* quoteInfo) {
  menu.Clear();
  for (int i = 0; i < list.Count(); ++i) {
    const TRVScriptableReport& report = list.GetReport(i);
    if (master) {
      if (HasType(report, "Master")) menu.AddItem(report.Title, report.DisplayTitle, i);
      continue;
    }
    for (const std::string& type : report.ReportTypes) {
      // Looked up anew for each type, as the previous type may have added the entry. "Retail" only
      // fills a gap, while a match on the sheet's file name or company takes the entry over. With
      // equal titles, a retail report at 2 and a sheet's own at 5 give tag 5; a sheet's own at 2
      // and a retail one at 5 keep tag 2.
      TReportMenuItem* existing = menu.Find(report.Title, report.DisplayTitle);
      if (existing == nullptr && SameText(type, "Retail")) {
        menu.AddItem(report.Title, report.DisplayTitle, i);
        continue;
      }
      if (quoteInfo == nullptr) continue;
      if (!SameText(type, quoteInfo->FileName) && !SameText(type, quoteInfo->Company)) continue;
      if (existing != nullptr)
        existing->Tag = i;
      else
        menu.AddItem(report.Title, report.DisplayTitle, i);
    }
  }
}

std::vector<std::string> AttachmentReportTitles(const TRVReportList& list) {
  std::vector<std::string> titles;
  for (int i = 0; i < list.Count(); ++i) {
    const TRVScriptableReport& report = list.GetReport(i);
    if (HasType(report, "Output")) titles.push_back(report.DisplayTitle.empty() ? report.Title : report.DisplayTitle);
  }
  return titles;
}

int FindAttachmentReport(const TRVReportList& list, const std::string& text) {
  for (int i = 0; i < list.Count(); ++i) {
    const TRVScriptableReport& report = list.GetReport(i);
    // The match is exact in case and the first hit wins; the index counts all reports, not just
    // the attachment ones.
    if (report.DisplayTitle == text || report.Title == text) return i;
  }
  return -1;
}

std::string CustomReportSheetKey(const TRVQuoteInfo& quoteInfo, bool forTemplate) {
  return forTemplate && !quoteInfo.Template.empty() ? BaseNameWithoutExtension(quoteInfo.Template) : quoteInfo.FileName;
}

void BuildCustomReportsMenu(TReportMenu& menu, const std::string& rootFolder, const TRVQuoteInfo& quoteInfo,
                            std::vector<std::string>& files) {
  menu.Clear();
  files.clear();
  menu.AddItem("New Custom Report", "", -1);
  std::error_code ec;
  std::vector<std::string> found;
  // With the error code, a folder that cannot be opened gives an empty range, which leaves just
  // the first entry.
  for (const auto& entry : std::filesystem::directory_iterator(UserReportsFolder(rootFolder), ec)) {
    const std::string name = entry.path().filename().string();
    // The length test wants a name before the extension: "a.scrx" passes, a bare ".scrx" does not.
    if (entry.is_regular_file(ec) && name.size() > 5 && SameText(name.substr(name.size() - 5), ".scrx"))
      found.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting gives the menu and the indexes in files a steady
  // order.
  std::sort(found.begin(), found.end());
  const std::string templateKey = CustomReportSheetKey(quoteInfo, true);
  for (const std::string& path : found) {
    TRVCustomReportFileInfo info;
    try {
      info = TRVCustomReport::ReadCustomReportFileInfo(path);
    } catch (const std::exception&) {
      continue;  // a file that is no custom report is not offered
    }
    if (!SameText(info.SheetFile, quoteInfo.FileName) && !(!quoteInfo.Template.empty() && SameText(info.SheetFile, templateKey)))
      continue;
    // Stored before the entry is added, so the tag is the new last index. When two files have the
    // same plain title, the one entry points to the later file, and both remain in files.
    files.push_back(path);
    menu.AddItem(info.Title, "", static_cast<int>(files.size()) - 1);
  }
}

}  // namespace rv
