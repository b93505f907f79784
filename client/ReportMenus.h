// The three report menus of the main window as plain data: "Master
// Reports", "Retailer Reports" and "Custom Reports".  Each entry carries
// its Tag, the report's index in the report list (or in the custom file
// list; -1 for "New Custom Report"); a "\" in a report title makes
// sub-menus.  The window turns the tree into actions.
#pragma once

#include <string>
#include <vector>

namespace rv {

class TRVQuoteInfo;
class TRVReportList;

struct TReportMenuItem {
  std::string Caption;
  int Tag = -1;
  bool SubMenu = false;
  std::vector<TReportMenuItem> Children;
};

class TReportMenu {
public:
  void Clear() { items_.clear(); }
  const std::vector<TReportMenuItem>& Items() const { return items_; }
  // Adds the report under the sub-menus its title names, captioned by the
  // display title (the title's last part when empty); an entry of that
  // caption already there only takes the tag.
  void AddItem(const std::string& title, const std::string& displayTitle, int tag);
  // The entry the title (and display title) would be added as, or nullptr.
  TReportMenuItem* Find(const std::string& title, const std::string& displayTitle);

private:
  std::vector<TReportMenuItem> items_;
};

// Fills the master or the retailer menu from the list.  Master lists the
// reports typed "Master".  Retailer lists those typed "Retail" and, for a
// sheet, those typed with its file name or company; a report of several
// matching types is listed once, with the tag of the last match.
void BuildReportsMenu(TReportMenu& menu, const TRVReportList& list, bool master, const TRVQuoteInfo* quoteInfo);

// The attachment reports the output dialogs offer: one per report typed
// "Output", its display title or else its title.
std::vector<std::string> AttachmentReportTitles(const TRVReportList& list);
// The report of an attachment entry's text, -1 when none.
int FindAttachmentReport(const TRVReportList& list, const std::string& text);

// The custom menu for a sheet: "New Custom Report" (tag -1), then each
// ".scrx" file of the user-reports folder saved for the sheet's file name
// or for its template (without extension), tagged with its index in
// files, which receives the full paths.  Unreadable files are left out.
void BuildCustomReportsMenu(TReportMenu& menu, const std::string& rootFolder, const TRVQuoteInfo& quoteInfo,
                            std::vector<std::string>& files);

// The sheet key of a custom report: the template's name without extension
// when saved for every sheet of the template, else the sheet's file name.
std::string CustomReportSheetKey(const TRVQuoteInfo& quoteInfo, bool forTemplate);

}  // namespace rv
