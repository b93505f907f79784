// TRVDatabaseList: the product databases under the database root (folders
// named after the database with the extension ".RV5", found ignoring case):
// which exist, which are open, which are locked for maintenance, and their
// renaming.
#pragma once

#include "core/base/ThreadList.h"
#include "engine/storage/RVDatabase.h"

#include <string>
#include <vector>

namespace rv {

class TRVDatabaseList : public TRVThreadList<TRVDatabase> {
public:
  // tempFolder is handed to the databases for their temporary files.
  explicit TRVDatabaseList(const std::string& databaseRoot, const std::string& tempFolder = "");

  const std::string& Root() const { return root_; }
  // Copies, taken under the list's lock.
  std::vector<std::string> Available() const;
  std::vector<std::string> LockedNames() const;

  // Opens the database: its index, -3 when it is locked, -2 for a blank
  // name, -1 when it is open already.  Table-layer failures (a missing
  // folder among them) pass out.
  int OpenDatabase(const std::string& name);
  std::shared_ptr<TRVDatabase> FindDatabase(const std::string& name) const;
  std::shared_ptr<TRVDatabase> GetDatabase(int index) const { return Get(index); }
  int IndexOfName(const std::string& name) const;
  // Lists the database folders on disk into Available, by name.
  void RefreshAvailable();
  // Closes the database if it is open; 2000.
  std::int32_t CloseDatabase(const std::string& name);
  // dbsEnabled unlocks, dbsLocked locks (a database that is not open stays
  // locked by name); any other status raises.
  void SetStatus(const std::string& name, std::uint8_t status);
  // Moves the database's folder to the new name once every connection to
  // it is closed; false (nothing changed) when it cannot be moved.
  bool RenameDatabase(const std::string& oldName, const std::string& newName);

  // The database's folder (its spelling on disk when it exists, ignoring
  // case), without trailing separator.
  std::string FolderOf(const std::string& name) const;

private:
  int IndexOfNameLocked(const std::string& name) const;
  int IndexOfLockedName(const std::string& name) const;
  std::string root_;
  std::string tempFolder_;
  std::vector<std::string> available_;
  std::vector<std::string> lockedNames_;
};

}  // namespace rv
