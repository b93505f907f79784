// The change viewer's work without its windows: the preferences read from
// and written to the "Changes Report" task's values (1091, 1092), the
// report list, opening one report (fetched once, unpacked, summarised and
// turned into the changes tree), what the preferences page and the field
// pages write, and the Changes menu's mail and workbook runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "admin/admin_core/ChangeReportFiles.h"
#include "core/settings/TaskParams.h"
#include "platform/text/DateTime.h"

namespace rv {

class TRVClientPort;

// What the preferences page edits.  SortIndex is the radio group's: 0
// "User", 1 "Sheet".
struct TChangePrefsFields {
  int SortIndex = 0;
  std::string AdminEmail;
  std::string SMTPServer;
  bool Authentication = false;
  std::string UserID;
  std::string Password;
  std::string EmailText;
  bool RestrictDates = false;  // shown only; saved on the task's page
  int RestrictNumDays = 30;
};

TChangePrefsFields ChangePrefsFieldsOf(const TChangeReportPrefs& prefs, const TTaskParamList& values);
// The page's Save: the sort when the index is 0 or 1 (any other leaves
// it), the addresses, the flag, the user, the password and the text
// trimmed.  The date restriction is not the page's to store.
void ApplyChangePrefsFields(TChangeReportPrefs& prefs, const TChangePrefsFields& fields);

// The "Restrict Dates" days of the task's values: RestrictNumDays when
// RestrictDates is true, else 0.
int ChangeReportLastDays(const TTaskParamList& values);
// The oldest change shown: today (midnight) less the days, 0 (no limit)
// when the dates are not restricted.
TDateTime ChangeReportDateLimit(const TTaskParamList& values, TDateTime now);

// The field page's Save: the database's fields text, or, for none, no
// entry at all, so that the database reports every field as the page
// promises ("Leave blank to use all fields"); an entry naming no field
// would report none.
void StoreSelectedFields(TChangeReportPrefs& prefs, const std::string& database, const std::string& fields);

// A field page's two lists: the master fields not selected, and the
// database's selected fields in their order.
class TChangeFieldLists {
public:
  // The lists from the preferences' master field list and the database's
  // selected fields.
  void Load(const TChangeReportPrefs& prefs, const std::string& database);
  // ">": the master rows given move to the end of the selected list.
  void Select(const std::vector<int>& masterRows);
  // "<": the selected rows given go back to the master list.
  void Deselect(const std::vector<int>& selectedRows);
  // "Clear >": nothing selected, every master field offered.
  void Clear();
  // The selected fields each followed by ";", "" for none.
  std::string SelectedText() const;

  const std::vector<std::string>& Master() const { return master_; }
  const std::vector<std::string>& Selected() const { return selected_; }

private:
  void Rebuild();
  std::vector<std::string> offered_;  // the preferences' master fields
  std::vector<std::string> extra_;    // fields given back that the list lacks
  std::vector<std::string> master_;
  std::vector<std::string> selected_;
};

// The report a selection opened.
struct TOpenedChangeReport {
  std::string File;
  std::string Display;  // FormatChangeReportName
  TChangeSummary Summary;
  TChangeTreeNode Tree;
  int Changes = 0;
};

class TChangeViewerWork {
public:
  // adminFolder ends in '/'; the report is unpacked below it.
  TChangeViewerWork(std::string adminFolder, std::string passPhrase);

  TChangeReportAdministrator Admin;
  // The databases of the server, for the preferences' Databases list.
  std::vector<std::string> Databases;
  // Today's date and time (tests set another clock).
  std::function<TDateTime()> Clock;

  // 1091 for "Changes Report", the preferences loaded from its values;
  // the values and the schedule are kept for SavePrefs.
  const TTaskParamList& LoadPrefs(TRVAdminClientPort& port);
  // The preferences into the values last loaded, sent with the schedule
  // as fetched (1092).
  void SavePrefs(TRVAdminClientPort& port);
  const TTaskParamList& Values() const { return values_; }

  // Builds the master field list when the preferences hold none.
  void PrepareMasterFields(TRVClientPort& port);

  // The report names on the server.
  std::vector<std::string> ReportNames(TRVAdminClientPort& port);
  // Fetches (once), unpacks and reads the report; raises with the last
  // viewed report unchanged when it cannot.
  TOpenedChangeReport OpenReport(TRVAdminClientPort& port, const std::string& file);
  const std::string& LastFile() const { return lastFile_; }
  const std::string& LastDisplay() const { return lastDisplay_; }
  void ForgetLastReport();

  // The Changes menu.
  void EmailChanges(TRVAdminClientPort& port);
  void ExportToExcel(TRVAdminClientPort& port, const std::string& folder);

  std::string TempFolder() const { return adminFolder_ + kChangeReportsTempFolder; }

private:
  std::string adminFolder_;
  TTaskParamList values_;
  std::string valuesXml_;
  std::string schedule_;
  std::string lastFile_;
  std::string lastDisplay_;
};

}  // namespace rv
