// The worker behind the change viewer: it reads one unpacked change report
// (admin/admin_core/ChangeReportArchive.md), builds the report query from
// the preferences, gives the viewer its summary and tree, writes one
// workbook per user and mails every checked user theirs, with a summary to
// the administrator.  It runs on the caller's thread and tells progress and
// status through call-backs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_core/ChangeReportMail.h"
#include "admin/admin_core/ChangeReportPrefs.h"
#include "admin/admin_core/ChangeReportQuery.h"
#include "admin/admin_core/ChangeReportTree.h"
#include "platform/db/Database.h"
#include "platform/text/DateTime.h"

namespace rv {

// The report's database inside the folder an archive was unpacked into.
inline constexpr const char* kChangeReportDbName = "Changes.db";

// One workbook written by ExportToExcel.
struct TChangeReportFile {
  std::string User, FullName, Email;
  std::string File;  // full path
};

// "mmmm d, yyyy h:nn am/pm" of the time that a report archive's name
// carries (characters 9-12 the year, 13-14 month, 15-16 day, 18-19 hour,
// 20-21 minute, 22-23 second); the name itself when it carries none.
std::string FormatChangeReportName(std::string_view fileName);

class TChangeReportAdministrator {
public:
  // folder: where the report is unpacked, and where mail runs write their
  // files when given no folder of their own.
  explicit TChangeReportAdministrator(std::string folder,
                                      std::string passPhrase = kDefaultChangeReportPassPhrase);

  TChangeReportPrefs Prefs;
  // Progress in percent; the handler may set abort, which stops a walk over
  // the rows.
  std::function<void(int percent, bool& abort)> OnProgress;
  // The status panel's text.
  std::function<void(const std::string& text)> OnStatus;
  // Asked once per mail run when authentication is on and no password is
  // held (the server never returns it); nullopt cancels the run.
  std::function<std::optional<std::string>()> OnPasswordPrompt;
  // The mail settings beyond the preferences (time-out; tests).
  TMailServer MailServer;

  const std::string& Folder() const { return folder_; }

  // Sets up and runs the report query.  Raises EChangeReportError when no
  // database is selected, EDbError when the report cannot be read.
  void BuildQuery(bool sortByUser, TDateTime since);
  bool QueryOpen() const { return queryOpen_; }
  bool QueryByUser() const { return queryByUser_; }
  const db::QueryResult& QueryRows() const { return rows_; }
  int RecordCount() const { return static_cast<int>(rows_.rows.size()); }

  TChangeSummary SummaryText();
  void FillTree(TChangeTreeNode& tree, bool sortByUser);
  // One workbook per user in folder ("<user>.xlsx"); files, when given,
  // gets every workbook written, also those written before a failure.
  void ExportToExcel(const std::string& folder, bool sortByUser, int lastDays,
                     std::vector<TChangeReportFile>* files = nullptr);
  // Mails every checked user their workbook and the administrator the
  // summary; afterwards, also after a failure, the workbooks and zip files
  // are deleted.  Raises EMailError, EChangeReportError or what the
  // workbooks raise.
  void EmailChangeReports(const std::string& folder, const std::string& heading, int lastDays);

private:
  void Progress(int percent);
  void Status(const std::string& text);
  std::string DbFile() const;
  TMailServer MailServerForRun();

  std::string folder_;
  bool queryOpen_ = false;
  bool queryByUser_ = false;
  db::QueryResult rows_;
};

}  // namespace rv
