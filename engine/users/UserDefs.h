// The people and groups who may use the system, and the rights each has on
// each product database and each quote sheet.  The engine keeps one
// TRVUserDefList, loaded from the users file; clients get copies and
// evaluate their sheet rights with the same classes.
//
// A group is a definition marked IsGroup; a user whose Group names another
// definition takes that definition's rights.  Stored flags are kept as
// stored: the effective flags of a member are computed when they are
// checked (GetEffectiveDef), so a disabled member of an enabled group stays
// disabled, and an administrator in a group without administration rights
// has none.
//
// Passwords are kept as salted hashes (PasswordHash.h).  A definition read
// from an older users file may hold a clear password: it is accepted and
// hashed when the list is next saved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/ThreadList.h"
#include "platform/stream/Stream.h"

namespace rv {

// Sheet names with a mode: 0 include (only the listed sheets are allowed),
// 1 exclude (every sheet but the listed ones).  Comparisons ignore case.
class TIncludeExcludeList {
public:
  std::uint8_t Mode = 1;
  std::vector<std::string> Items;

  bool IsAllowed(std::string_view name) const;
  bool Contains(std::string_view name) const;
  // Mode byte, int32 count, one byte length and the bytes per item.
  // Names longer than 255 bytes are refused when written.
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);
};

enum TRVSheetRight : int {
  srView = 1,
  srEdit = 2,
  srPictures = 4,
  srObsolete = 8,
  srDeleted = 16,
};

class TRVUserDatabaseRights {
public:
  std::uint8_t Access = 1;  // 1 may be opened, 0 no access
  std::string DatabaseName;
  TIncludeExcludeList ViewList, EditList, PictureList;
  std::vector<std::string> ObsoleteSheets, DeletedSheets;

  // The TRVSheetRight bits for the sheet.
  int GetSheetRights(std::string_view sheetName) const;
  void SaveToStream(TStream& stream, bool withObsolete) const;
  void LoadFromStream(TStream& stream);
};

// One entry's sheet rights for many sheets at once (a grid of every sheet):
// the entry's lists looked up by hash rather than one by one; the same
// bits as TRVUserDatabaseRights::GetSheetRights.
class TRVSheetRightsIndex {
public:
  explicit TRVSheetRightsIndex(const TRVUserDatabaseRights& rights);
  int GetSheetRights(std::string_view sheetName) const;

private:
  struct TNames {
    std::uint8_t Mode = 0;
    std::unordered_set<std::string> Folded;  // lower case
  };
  TNames view_, edit_, pictures_, obsolete_, deleted_;
};

class TRVUserRights {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  TRVUserDatabaseRights& GetItem(int index);
  const TRVUserDatabaseRights& GetItem(int index) const;
  // -2 for a blank name, -1 when the database has an entry, else the index
  // of the new entry (full rights).
  int AddDatabase(std::string_view name);
  // The first entry whose name without extension equals name ignoring case.
  int IndexOfDatabase(std::string_view name) const;
  void Delete(int index);
  // Sorted by name ignoring case, one entry per name.
  void Collapse();
  void Clear() { items_.clear(); }
  // One "UDBR" chunk per entry.
  void SaveToStream(TStream& stream, bool withObsolete) const;
  // Reads "UDBR" chunks into entries of the same database (adding those
  // that are missing); other entries stay.
  void LoadFromStream(TStream& payload);

private:
  std::vector<TRVUserDatabaseRights> items_;
};

class TRVUserDef {
public:
  std::string Password;  // a hash, or a legacy clear password
  std::string Name;
  bool Enabled = false;
  TRVUserRights Rights;
  bool Administrator = false;
  bool AllowCustomQuoteCreation = true;
  bool AllowDatabaseFuncs = true;
  bool AllowPrefChanges = true;
  std::string FullName, Telephone, Email, CompanyName;
  bool AllowMultiItemEdit = true;
  std::string Group;
  bool IsGroup = false;
  bool AllowAltDefaults = false;
  bool AllowMasterEdit = true;  // never stored

  // Copies source through the record form; rights entries are merged by
  // database.  Without copyAll this definition keeps its identity (name,
  // password, contact fields, group) and takes the flags and rights.
  void Assign(const TRVUserDef& source, bool copyAll);
  void Collapse() { Rights.Collapse(); }
  // Keeps entries of the databases in names and adds full-rights entries
  // for those without one.
  void CompareAgainstList(const std::vector<std::string>& names);
  void GetAvailableDatabases(std::vector<std::string>& list) const;

  bool CheckPassword(std::string_view password) const;
  // Sets a new password, stored as a hash.
  void SetPassword(std::string_view password);

  // The record form (version 5, or 4 on request; -1 means 5).  Without
  // withPassword the password field is written empty: only the users file
  // carries stored passwords.  withHeader writes the "USR1" chunk header.
  void SaveToStream(TStream& stream, bool withObsolete, int version, bool withHeader, bool withPassword) const;
  // Reads one record from the stream's position to its end.
  void LoadFromStream(TStream& stream, bool versioned);
};

using TRVUserDefPtr = std::shared_ptr<TRVUserDef>;

class TRVUserDefList : public TRVThreadList<TRVUserDef> {
public:
  // The definition never written to the users stream (the engine's own).
  std::string HiddenUserName;

  // -2 for a blank name or password, -1 when the name exists; else the
  // index of the new, enabled definition (the password stored hashed).
  int AddUser(std::string_view name, std::string_view password);
  // The same with the stored password ready made (a hash of HashPassword's),
  // asked for only when the name is new; -2 for a blank name.
  int AddUserWithHash(std::string_view name, const std::function<std::string()>& hash);
  void GetNames(std::vector<std::string>& list) const;
  int IndexOfName(std::string_view name) const;
  TRVUserDefPtr FindName(std::string_view name) const;
  // Puts replacement into old's place, so that readers holding old see it
  // whole; false when old is no longer listed.
  bool Replace(const TRVUserDefPtr& old, TRVUserDefPtr replacement);

  // The definition as it counts when checked: a member's flags combined
  // with its group's (each flag only when both have it), the group's
  // rights in place of its own.  Empty when the name is unknown.
  std::unique_ptr<TRVUserDef> GetEffectiveDef(std::string_view name) const;

  // ERROR_INVALIDUSER unknown user, ERROR_INVALID_DATABASE no entry for the
  // database, ERROR_DATABASE_INACCESSIBLE no access, else RESULT_OK; on the
  // effective definition.
  int CheckDatabaseAccess(std::string_view userName, std::string_view databaseName) const;
  // ERROR_INVALIDUSER unknown user, ERROR_NOADMINRIGHTS no administration
  // rights, else RESULT_OK.
  int CheckAdministrator(std::string_view userName) const;
  // The effective sheet rights (TRVSheetRight bits); 0 without access.
  int GetSheetRights(std::string_view userName, std::string_view databaseName, std::string_view sheetName) const;
  // Whether the name and password log on: a known, effectively enabled
  // definition whose stored password matches.
  bool CheckLogOn(std::string_view userName, std::string_view password) const;

  // Sorts (groups first, then by name ignoring case), removes duplicate
  // names of one kind and collapses every definition's rights.
  void Normalize();

  // Definitions sent back by a client carry no passwords: each one without
  // a password takes the stored hash of the definition of the same name.
  void KeepStoredPasswords(const TRVUserDefList& stored);
  // Every legacy clear password becomes a hash.
  void HashClearPasswords();

  // "ULST" and one "USR1" chunk per definition (the hidden one left out);
  // nothing at all for an empty list.  Passwords only withPasswords.
  // Normalizes the list first.
  void SaveToStream(TStream& stream, bool withObsolete, int version, bool compressed, bool withPasswords);
  // No bytes at all are an empty list; anything else not starting with
  // "ULST" raises "Stream is not TRVUserList."; the list is replaced only
  // when the whole stream was read.
  void LoadFromStream(TStream& stream, bool compressed);

  // The users file: version 5 without obsolete lists, stored password
  // hashes (clear ones are hashed first), the hidden definition left out;
  // an empty list still writes a valid file.  The file is replaced
  // atomically and readable by its owner only.  (UsersFile.cpp)
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);
};

// Zips the users file into backupsDir as "RVUsers_YYYY_MM_DD_HH_NN_SS.zip"
// (local time) and keeps the newest keep backups.  False when nothing could
// be backed up; a failed backup never stops a save.
bool BackupUsersFile(const std::string& usersFile, const std::string& backupsDir, int keep);
inline constexpr int kDefaultUsersBackupCount = 20;

}  // namespace rv
