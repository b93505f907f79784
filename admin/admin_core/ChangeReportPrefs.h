// The change-report preferences: sort order, mail server and account, the
// administrator's address, the mail text, the databases and fields to
// report and the users not to mail.  They live on the server as the
// parameter values of the task "Changes Report", so that every
// administration program sees the same settings; this object reads them
// from, and writes them into, that task's parameter XML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_core/StoredPassword.h"

namespace rv {

enum class TChangeReportSort { User = 0, Sheet = 1 };

// The task whose parameters hold the preferences.
inline constexpr const char* kChangeReportTaskName = "Changes Report";
// The pseudo-field that stands for address changes.
inline constexpr const char* kAddressesField = "Addresses";

class TChangeReportPrefs {
public:
  // The pass phrase of the stored password (a setting of the program).
  explicit TChangeReportPrefs(std::string passPhrase = kDefaultChangeReportPassPhrase);

  TChangeReportSort SortBy = TChangeReportSort::User;
  std::string AdminEmail;
  std::string SMTPServer;  // host, host:port, or smtps://host[:port]
  bool SMTPAuthentication = false;
  std::string SMTPUserID;
  std::string SMTPPassword;  // in clear, in memory only
  std::string EmailBody;     // lines separated by CR LF
  // "database=field;field;" entries, looked up ignoring case.
  std::vector<std::string> SelectedFields;
  std::vector<std::string> UncheckedEmails;
  // Entries "name|...", filled from the server's databases.
  std::vector<std::string> Databases;
  std::vector<std::string> DeselectedDatabases;
  // The field names offered for selection.
  std::vector<std::string> MasterFields;

  // Sets every field above that the parameters carry from the task's
  // parameter XML.  Raises what the XML reader raises.
  void LoadFromParams(std::string_view xml);
  // The parameter XML with every value written back (the password
  // encrypted, "" when blank).
  std::string SaveToParams(std::string_view xml) const;

  // The fields text of the database ("f;f;"), "" when it has no entry.
  std::string GetSelectedFields(std::string_view database) const;
  // Whether the database has an entry (it then reports only those fields).
  bool HasSelectedFields(std::string_view database) const;
  void SetSelectedFields(std::string_view database, std::string_view fields);

  bool IsEmailChecked(std::string_view user) const;
  void SetEmailChecked(std::string_view user, bool checked);

  bool IsDatabaseSelected(std::string_view name) const;
  // The name part of Databases[index], trimmed.
  std::string DatabaseName(int index) const;

  const std::string& PassPhrase() const { return passPhrase_; }

private:
  int FieldsEntry(std::string_view database) const;
  std::string passPhrase_;
};

// Splits text at every separator, dropping empty items.
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator);

}  // namespace rv
