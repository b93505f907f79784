// TWindowReports: the main window's report list and its three menus.  The
// list is read from the forms folder's report files; the master and
// retailer menus follow the active sheet, the custom menu the sheet's own
// and its template's custom reports; an entry runs its report for the
// active sheet by the user's report preference.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ReportMenus.h"

namespace rv {

class TClientMainWindow;
class TRVQuoteInfo;
class TRVReportList;

class TWindowReports {
public:
  explicit TWindowReports(TClientMainWindow& window);
  ~TWindowReports();

  // Reads the report list and builds the master and retailer menus for no
  // sheet; read errors are traced and the file left out.
  void Load();
  // The menus for the sheet (nullptr: the master menu and the retailer
  // menu for no sheet), the master menu shown only on the master sheet.
  void BuildMenus(const TRVQuoteInfo* sheet, bool masterSheet);
  TRVReportList& List() { return *list_; }
  const std::vector<std::string>& CustomFiles() const { return customFiles_; }

  // The database the reports query; the window's session sets it.
  std::string Database;

private:
  void RunReport(int tag);
  // A saved custom report (tag: its index in the custom file list).
  // "New Custom Report" (tag -1) needs the sheet's fields, which the
  // custom-report editor fills from the sheet view.
  void RunCustomReport(int tag);
  void Fill(const char* holder, const TReportMenu& tree, bool custom);

  TClientMainWindow& window_;
  std::unique_ptr<TRVReportList> list_;
  std::vector<std::string> customFiles_;
  const TRVQuoteInfo* sheet_ = nullptr;
};

}  // namespace rv
