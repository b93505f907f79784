// TWindowReports: the three report menus of the main window over the
// session's report list.  The master and retailer menus follow the active
// sheet, the custom menu the sheet's own and its template's custom
// reports; an entry runs its report for the active sheet by the user's
// report preference.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ReportMenus.h"

namespace rv {

class TClientMainWindow;
class TRVAddressList;
class TRVForm;
class TRVQuoteInfo;
class TRVReportList;
class TWindowReportHost;

class TWindowReports {
public:
  // list: the session's, read from the forms folder; it outlives this.
  TWindowReports(TClientMainWindow& window, TRVReportList& list);
  // The menus for the sheet (nullptr: the master menu and the retailer
  // menu for no sheet), the master menu shown only on the master sheet.
  void BuildMenus(const TRVQuoteInfo* sheet, bool masterSheet);
  TRVReportList& List() { return list_; }
  const std::vector<std::string>& CustomFiles() const { return customFiles_; }

  // The database the reports query, the sheet on screen and the address
  // lists; the window's session sets them.
  std::string Database;
  std::function<TRVForm*()> ActiveSheet;
  TRVAddressList *Companies = nullptr, *Contacts = nullptr;

private:
  void RunReport(int tag);
  // A custom report of the active sheet: "New Custom Report" (tag -1) with
  // the sheet's fields, else the saved one at tag in the custom file list;
  // a change from its preview may be saved.
  void RunCustomReport(int tag);
  void Fill(const char* holder, const TReportMenu& tree, bool custom);
  void PrepareHost(TWindowReportHost& host);

  TClientMainWindow& window_;
  TRVReportList& list_;
  std::vector<std::string> customFiles_;
  const TRVQuoteInfo* sheet_ = nullptr;
};

}  // namespace rv
