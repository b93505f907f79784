// Backing up the current database, when the main window closes or the
// database dialog asks for it.
//
// Connected, the server backs the database up among its own backups.  Else
// the engine writes the archive into the root's Admin/Backups folder as
// database + "_" + 32 hexadecimal digits + ".rvz"; only files named exactly
// so belong to the database (the backups of "Main_Old" are not "Main"'s).
// The new backup is written first and only then are all but the
// BackupCount + 1 newest deleted, so a failed write costs no old backup.
// The user gets a copy named database + ".rvz" in "<folder>/Ravlen
// Enterprise Backups/", the folder being BackupPath, else the desktop, else
// the documents folder; without any of them the copy is skipped and logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/SessionCommands.h"

namespace rv {

class TClientLogEvents;
class TRVAdminClientPort;
class TRVPrefs;

struct TBackupJob {
  TRVAdminClientPort* Port = nullptr;
  const TRVPrefs* Prefs = nullptr;  // the folders, BackupCount, BackupPics, BackupPath
  std::string Database;
  bool Quiet = false;               // a failed write is logged, not shown
  TClientLogEvents* Log = nullptr;  // may be null
};

struct TBackupOutcome {
  bool Written = false;
  std::string BackupFile;  // the new local backup; empty when connected
  std::string UserCopy;    // empty when skipped
  // What to show the user (no caption: nothing): only a failed write that
  // is not quiet.
  TClientMessage Error;
};

TBackupOutcome BackupDatabase(const TBackupJob& job);

// Whether a file name is one of the database's local backups.
bool IsBackupFileOf(std::string_view fileName, std::string_view database);
// The database's backups in the folder, newest first.
std::vector<std::string> ListBackups(const std::string& folder, const std::string& database);
// The folder of the user's copy (with its trailing "/"), or "" when there is
// no folder to put it in.
std::string UserBackupFolder(const std::string& backupPath);

}  // namespace rv
