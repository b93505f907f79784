// EmailChangeReports: every checked user with an address gets their
// workbook, the administrator a summary with the workbooks that could not
// go out and those that did, zipped.  The files are deleted afterwards
// whatever happened.
#include <filesystem>
#include <system_error>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "core/base/TextTrim.h"
#include "core/codec/ZipFiles.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr const char* kAdminName = "Ravlen Administrator";

// Where each workbook of a run ended up. A user goes into exactly one of the first four lists.
// UnsentFiles takes the workbooks of both Blank and Refused users, while those of NotSelected
// users go into neither file list and are simply deleted at the end.
struct TMailLists {
  std::vector<std::string> Delivered, Blank, Refused, NotSelected;
  std::vector<std::string> DeliveredFiles, UnsentFiles;
};

// The line break goes between lines and not after the last: "a", "b" gives "a\r\nb", and an empty
// list gives an empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

// The empty line added first sets the names apart from the sentence above them.
void AddList(std::vector<std::string>& lines, const std::vector<std::string>& list) {
  lines.emplace_back();
  lines.insert(lines.end(), list.begin(), list.end());
}

std::vector<std::string> SummaryLines(const std::string& heading, const TMailLists& l) {
  std::vector<std::string> lines = {"Ravlen Change Report", heading, ""};
  if (l.Delivered.empty()) lines.insert(lines.end(), {"WARNING!  No users were sent a change report.", ""});
  if (l.Blank.empty()) {
    lines.insert(lines.end(), {"There were no blank emails.  All selected users were sent their change reports.", ""});
  } else {
    lines.push_back("WARNING!  " + std::to_string(l.Blank.size()) + " users have a blank email address:");
    lines.push_back("Their change files have been zipped and attached to this email.");
    AddList(lines, l.Blank);
    lines.emplace_back();
  }
  if (!l.Refused.empty()) {
    lines.push_back("WARNING!  " + std::to_string(l.Refused.size()) +
                    " users were not sent a change report: a line break in their name or address.");
    lines.push_back("Their change files have been zipped and attached to this email.");
    AddList(lines, l.Refused);
    lines.emplace_back();
  }
  if (l.NotSelected.empty()) {
    lines.insert(lines.end(), {"All users were selected.", ""});
  } else {
    lines.push_back(std::to_string(l.NotSelected.size()) + " users were not selected to have a change report sent to them:");
    AddList(lines, l.NotSelected);
    lines.emplace_back();
  }
  if (!l.Delivered.empty()) {
    lines.push_back("The following users have been sent a change report:  Their change files have been zipped and attached to this email.");
    AddList(lines, l.Delivered);
  }
  return lines;
}

// Deletes every file, going on past one that cannot be deleted; the
// first failure is returned.
std::string DeleteAll(const std::vector<std::string>& files) {
  std::string failure;
  for (const std::string& f : files) {
    std::error_code ec;
    // A file that does not exist is no error for remove, so the zip names can be passed even when
    // no zip was made.
    std::filesystem::remove(f, ec);
    if (ec && failure.empty()) failure = "Cannot delete \"" + f + "\": " + ec.message();
  }
  return failure;
}

}  // namespace

// The steps run from checks to sending: the administrator's headers, the workbooks, the mail
// account, the users' mails, and last the summary, because its text and attachments depend on how
// the users' mails went.
void TChangeReportAdministrator::EmailChangeReports(const std::string& folderIn, const std::string& heading,
                                                    int lastDays) {
  // A folder of blanks counts as none given and falls back to the report's own folder.
  const std::string folder = IncludeTrailingSeparator(Trim(folderIn).empty() ? folder_ : folderIn);
  const std::string unsentZip = JoinPath(folder, "UnsentChangeReports.zip");
  const std::string deliveredZip = JoinPath(folder, "DeliveredChangeReports.zip");
  std::vector<TChangeReportFile> files;
  // Captures files by reference and is evaluated when called, so the list covers the workbooks
  // known at that moment, also after an export that stopped halfway.
  auto made = [&] {
    std::vector<std::string> all = {unsentZip, deliveredZip};
    for (const TChangeReportFile& f : files) all.push_back(f.File);
    return all;
  };
  try {
    // Body and attachments stay empty here and are filled in after the loop; the names and
    // addresses are already final, which is enough for the header check.
    TMailMessage summary{kAdminName, Prefs.AdminEmail, kAdminName, Prefs.AdminEmail,
                         "Ravlen Administrators Change Report", {}, {}};
    // The summary must be able to go out before anybody is mailed.
    if (const std::string problem = MailHeaderProblem(summary); !problem.empty())
      throw EMailError("The administrator's address cannot be mailed: " + problem);
    // Passing files lets the handler below delete workbooks written before a failure.
    ExportToExcel(folder, true, lastDays, &files);
    Status("Sending Emails...");
    // Fetched once ahead of the loop, so a password is asked for once and serves the users' mails
    // and the summary alike.
    const TMailServer server = MailServerForRun();
    TMailLists lists;
    for (const TChangeReportFile& f : files) {
      const std::string listed = f.User + " " + f.FullName + " (" + f.Email + ")";
      // Tested before the address: an unchecked user with a blank address is listed as not
      // selected and the workbook is not zipped.
      if (!Prefs.IsEmailChecked(f.User)) {
        lists.NotSelected.push_back(listed);
        continue;
      }
      if (Trim(f.Email).empty()) {
        lists.Blank.push_back(f.User + " " + f.FullName);
        lists.UnsentFiles.push_back(f.File);
        continue;
      }
      // A user without a full name is addressed by user name. The address is trimmed here, as in
      // the blank test above.
      const TMailMessage m{kAdminName, Prefs.AdminEmail, Trim(f.FullName).empty() ? f.User : f.FullName,
                           Trim(f.Email), "Ravlen Product Change Report",
                           Joined({"Ravlen Change Report", heading, "", Prefs.EmailBody}), {f.File}};
      if (!MailHeaderProblem(m).empty()) {
        lists.Refused.push_back(f.User + " " + f.FullName);
        lists.UnsentFiles.push_back(f.File);
        continue;
      }
      // An exception here ends the run: later users get nothing and no summary goes out, but mails
      // already sent stay sent.
      SendMail(server, m);
      lists.Delivered.push_back(listed);
      lists.DeliveredFiles.push_back(f.File);
    }
    summary.Body = Joined(SummaryLines(heading, lists));
    if (!lists.UnsentFiles.empty()) {
      ZipFileList(lists.UnsentFiles, unsentZip);
      summary.Attachments.push_back(unsentZip);
    }
    if (!lists.DeliveredFiles.empty()) {
      ZipFileList(lists.DeliveredFiles, deliveredZip);
      summary.Attachments.push_back(deliveredZip);
    }
    SendMail(server, summary);
  } catch (...) {
    // The result is dropped on purpose of the rethrow: the caller gets the error that stopped the
    // run, not one from the clean-up.
    DeleteAll(made());
    throw;
  }
  const std::string failure = DeleteAll(made());
  Status("Emailing Completed...");
  // By now the mails have gone out, so this error speaks of files left behind and not of unsent
  // reports.
  if (!failure.empty()) throw EMailError(failure);
}

TMailServer TChangeReportAdministrator::MailServerForRun() {
  // Starts from the MailServer member to keep settings that the preferences do not hold; the five
  // fields below are overwritten for the run.
  TMailServer server = MailServer;
  server.Server = Prefs.SMTPServer;
  server.Authenticate = Prefs.SMTPAuthentication;
  server.UserID = Prefs.SMTPUserID;
  server.Password = Prefs.SMTPPassword;
  if (server.Authenticate && server.Password.empty()) {
    // The server keeps the password to itself; it is asked for once and
    // held for this run only.
    const std::optional<std::string> typed = OnPasswordPrompt ? OnPasswordPrompt() : std::nullopt;
    // A missing prompt handler counts as a cancelled prompt. An answer that is present but empty
    // passes and is used as the password.
    if (!typed) throw EMailError("No password was given for the mail account " + server.UserID);
    server.Password = *typed;
  }
  return server;
}

}  // namespace rv
