// Whole-database maintenance: duplicating, renaming, repairing, archiving
// into "RVBK" archives, restoring from them and measuring the folders.
// Each operation locks the database it changes for its duration (the
// database status) and unlocks it on every way out.  A failure answers
// 3001 through the dispatcher with a text that names the step.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/RecordLists.h"

namespace rv {

class TRVEngine;
struct TRVUserID;

int DuplicateDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& source, const std::string& target);
int RenameDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& source, const std::string& target);
int RepairDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name);

// Backup options (bits) and modes.
inline constexpr std::uint8_t kBackupAllDataFiles = 2;
inline constexpr std::uint8_t kBackupPictures = 4;
inline constexpr std::uint8_t kBackupToStream = 1;

// Writes the archive and answers its file name in fileName; records a
// check-out in the database first.
int BackupDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name, std::string& fileName,
                   std::uint8_t options, const std::string& password, std::uint8_t mode);
// Restores the archive held in bytes as the new database name; errors
// receives one line per entry that could not be restored.
int RestoreDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name, const std::string& password,
                    const std::string& bytes, std::string& errors);
// Fills the sizes of every database of the list (options: 1 data, 2
// pictures).
void GetDatabaseSizes(TRVEngine& engine, TRVDatabaseSizeList& list, std::uint8_t options);

}  // namespace rv
