/*
 * Backs up a database and looks after the files this leaves behind. Over a remote connection the
 * server does all the work; otherwise the backup is written to the local backups folder, older
 * ones are deleted and the user gets a copy elsewhere. Only an error in making the backup itself
 * is returned as a failure, while trouble in the later steps goes no further than the log or the
 * trace. The name built in BackupDatabase must keep matching IsBackupFileOf, or old backups are no
 * longer found and pile up.
 */
#include "client/DatabaseBackup.h"

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "client/ClientLogEvents.h"
#include "client/LogonMessages.h"
#include "core/base/FileCopy.h"
#include "core/base/Guid.h"
#include "core/base/MessageMarkup.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/AdminClientPort.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr char kBackupExtension[] = ".rvz";
// IsBackupFileOf counts on exactly this many digits, so it has to agree with what GUIDToHexDigits
// yields.
constexpr std::size_t kGuidDigits = 32;
// Request 1058's modes and option bits as the client sends them.
constexpr std::uint8_t kBackupOnServer = 0;
constexpr std::uint8_t kBackupToLocalFile = 1;
constexpr std::uint8_t kBackupData = 3;
// The data bits with one more for the pictures: 3 + 4 = 7.
constexpr std::uint8_t kBackupDataAndPictures = 7;

void Note(const TBackupJob& job, const std::string& text, int kind) {
  if (job.Log) job.Log->Add(text, kind);
  TraceWrite(text);
}

TBackupOutcome Failed(const TBackupJob& job, const std::string& message) {
  Note(job, "Backup of " + job.Database + " failed: " + message, lkError);
  TBackupOutcome outcome;
  // A quiet job gets no message to show; its failure is found only in the log and the trace.
  if (job.Quiet) return outcome;
  outcome.Error = {logon::mkError, "Error Saving Backup",
                   "<fs9>Could not save database file<Bfs9>" + EscapeMessageMarkup(message) +
                       "<><fs8>Current database was not backed up.",
                   {"Abort"}};
  return outcome;
}

// Deletes all but the keep newest backups; the clean-up never fails a
// backup, so its errors are only traced.
void DeleteOldBackups(const std::string& folder, const std::string& database, std::size_t keep) {
  try {
    const std::vector<std::string> backups = ListBackups(folder, database);
    // The list runs from newest to oldest, so with keep 3 and five backups, indexes 3 and 4 are
    // removed. An error stops the loop and leaves the remaining files for a later clean-up.
    for (std::size_t i = keep; i < backups.size(); ++i) fs::remove(backups[i]);
  } catch (const std::exception& e) {
    TraceWrite("Old backups of " + database + " were not deleted: " + e.what());
  }
}

std::string ExistingFolder(QStandardPaths::StandardLocation location) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) return {};
  const std::string folder = QFile::encodeName(path).toStdString();
  std::error_code error;
  // Qt may name a folder that does not exist, so it is checked here. The error_code form makes an
  // unreadable path count as missing instead of raising.
  return fs::is_directory(folder, error) ? folder : std::string();
}

// The user's copy beside the local backup; its failure is logged, as the
// backup itself was made.
void CopyForTheUser(const TBackupJob& job, TBackupOutcome& outcome) {
  const std::string folder = UserBackupFolder(job.Prefs->ClientPrefs.BackupPath);
  if (folder.empty()) {
    Note(job, "No folder for the user's copy of the backup of " + job.Database + "; the copy was skipped.", lkEvent);
    return;
  }
  try {
    fs::create_directories(folder);
    // Unlike the backup, the copy carries no GUID: database "Sales" has the same "Sales.rvz" each
    // time.
    const std::string copy = ResolveInside(folder, job.Database + kBackupExtension);
    Norv_CopyFile(outcome.BackupFile, copy, true);
    outcome.UserCopy = copy;
  } catch (const std::exception& e) {
    Note(job, "The user's copy of the backup of " + job.Database + " was not made: " + e.what(), lkError);
  }
}

}  // namespace

// Decides which files the clean-up may delete, so the whole name must fit. For "Sales" that is 5 +
// 1 + 32 + 4 = 42 characters, which keeps out the backups of a database "Sales_2024", at 47.
// Checking the length first also keeps the later index and substr calls within the name. An empty
// database name matches nothing.
bool IsBackupFileOf(std::string_view fileName, std::string_view database) {
  const std::size_t n = database.size();
  const std::size_t extension = std::char_traits<char>::length(kBackupExtension);
  if (n == 0 || fileName.size() != n + 1 + kGuidDigits + extension) return false;
  if (!SameText(fileName.substr(0, n), database) || fileName[n] != '_') return false;
  const std::string_view digits = fileName.substr(n + 1, kGuidDigits);
  return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }) &&
         SameText(fileName.substr(n + 1 + kGuidDigits), kBackupExtension);
}

std::vector<std::string> ListBackups(const std::string& folder, const std::string& database) {
  struct TBackup {
    std::string Path;
    fs::file_time_type Time;
  };
  std::vector<TBackup> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file() || !IsBackupFileOf(entry.path().filename().string(), database)) continue;
    // The time is read once per file and kept, so the order cannot shift while sorting. A folder
    // that cannot be read raises to the caller.
    found.push_back({entry.path().string(), entry.last_write_time()});
  }
  std::stable_sort(found.begin(), found.end(), [](const TBackup& a, const TBackup& b) { return a.Time > b.Time; });
  std::vector<std::string> paths;
  for (TBackup& backup : found) paths.push_back(std::move(backup.Path));
  return paths;
}

std::string UserBackupFolder(const std::string& backupPath) {
  std::string folder = IncludeTrailingSeparator(backupPath);
  std::error_code error;
  // A path that comes to just "/" counts as not set. Then, as for a folder that does not exist,
  // the desktop is tried and after it the documents folder; the answer is empty if neither exists.
  if (folder == "/" || !fs::is_directory(folder, error)) {
    folder = ExistingFolder(QStandardPaths::DesktopLocation);
    if (folder.empty()) folder = ExistingFolder(QStandardPaths::DocumentsLocation);
    if (folder.empty()) return {};
  }
  // The separators are removed before one is added, so the path has no double slash. The subfolder
  // may not exist yet; CopyForTheUser creates it.
  return ExcludeTrailingSeparators(folder) + "/" + RVVersionInfo().ProductTitle + " Backups/";
}

TBackupOutcome BackupDatabase(const TBackupJob& job) {
  RV_ASSERT(job.Port != nullptr && job.Prefs != nullptr);
  if (job.Port->IsRemote()) {
    try {
      // The server is asked for the data without pictures whatever BackupPics says, and no local
      // file, clean-up or user's copy follows.
      job.Port->BackupDatabase(job.Database, kBackupOnServer, "", kBackupData, "");
    } catch (const std::exception& e) {
      return Failed(job, e.what());
    }
    TBackupOutcome outcome;
    outcome.Written = true;
    return outcome;
  }

  const TRVClientPrefs& prefs = job.Prefs->ClientPrefs;
  const std::string folder = job.Prefs->Dirs.GetBackupsDir();
  TBackupOutcome outcome;
  try {
    fs::create_directories(folder);
    // The new GUID gives every backup a file of its own, so an earlier one is not written over.
    outcome.BackupFile =
        ResolveInside(folder, job.Database + "_" + GUIDToHexDigits(CreateGUID()) + kBackupExtension);
    job.Port->BackupDatabase(job.Database, kBackupToLocalFile, "",
                             prefs.BackupPics ? kBackupDataAndPictures : kBackupData, outcome.BackupFile);
  } catch (const std::exception& e) {
    // Failed builds a fresh outcome, so the file name set above is not passed on.
    return Failed(job, e.what());
  }
  outcome.Written = true;
  // Runs only after the new backup is made, so a failed one costs no older file. The + 1 stands
  // for the new backup: a BackupCount of 2 keeps it and two older ones, and 0 or a negative count
  // keeps just the newest.
  DeleteOldBackups(folder, job.Database, static_cast<std::size_t>(std::max(prefs.BackupCount, 0)) + 1);
  CopyForTheUser(job, outcome);
  return outcome;
}

}  // namespace rv
