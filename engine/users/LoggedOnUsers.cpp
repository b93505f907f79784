/*
 * Keeps the logged-on users and the database and sheet each of them has open. A TRVUser owns two
 * data interfaces, one for the master database and one for the sheet, and passes product calls on
 * to one of them. TRVUserList identifies a user by name, address and instance, and ties it to the
 * connection it logged on from. Its methods call each other while holding Sync(), so that lock has
 * to allow nested use, including a read lock inside a write lock. The counting methods and the
 * stream output work on a Snapshot() instead.
 */
#include "engine/users/LoggedOnUsers.h"

#include "engine/storage/RVDataInterfaces.h"
#include "core/codes/RequestCodes.h"

#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/QuoteInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// Reduces a path to its last part without the extension: "Sales\North.RV5" gives "North". Database
// and sheet names are both formed this way, so they can be compared with names taken from other
// paths.
std::string BaseName(std::string_view path) {
  const std::string native = FromWindowsPath(path);
  const auto slash = native.find_last_of('/');
  return Norv_RemoveFileExt(slash == std::string::npos ? native : native.substr(slash + 1));
}

// Applied both when a user is stored and when one is sought, so a plain comparison is enough: "
// bob " and "Bob" both become "BOB".
std::string NormalUserName(std::string_view name) { return UpperCase(Trim(name)); }

}  // namespace

// ---- TRVUser --------------------------------------------------------------------

TRVUser::TRVUser(std::string databaseFolder, std::string instanceID, std::string address, std::string userName,
                 const std::string& tempFolder, const TRVDataInterfaceFactory& makeData)
    : DatabaseFolder(IncludeTrailingSeparator(FromWindowsPath(databaseFolder))),
      Address(Trim(address)),
      UserName(NormalUserName(userName)),
      InstanceID(std::move(instanceID)) {
  // Uses the factory when one is given and the product interface otherwise. It is called twice
  // because master and sheet need separate objects with their own directory and tables.
  const auto make = [&]() -> std::unique_ptr<TRVDataInterface> {
    if (makeData) return makeData();
    return NewProductDataInterface();
  };
  SheetData = make();
  MasterData = make();
  SheetData->SetPrivateDir(tempFolder);
  MasterData->SetPrivateDir(tempFolder);
}

// The name is not stored but derived from the master directory, so it follows each OpenDatabase.
// Trailing separators go first, as BaseName would otherwise find nothing after the last slash. An
// empty result means that no database is current.
std::string TRVUser::GetDatabaseName() const {
  const std::string folder = ExcludeTrailingSeparators(MasterData->GetDirectory());
  return folder.empty() ? std::string() : BaseName(folder);
}

void TRVUser::GetID(TRVUserID& id) const {
  id.UserName = UserName;
  id.Address = Address;
  id.InstanceID = InstanceID;
}

void TRVUser::OpenDatabase(const std::string& name, const TRVFieldDefListObjectList* fieldDefs) {
  if (Trim(name).empty()) {
    // A blank name leaves the user without a current database: GetDatabaseName then returns an
    // empty string.
    MasterData->SetDirectory({});
    return;
  }
  // Database folders are found ignoring case (".RV5" and ".rv5" alike).
  const std::string wanted = Trim(name) + ".RV5";
  const auto onDisk = FindNameInFolder(ExcludeTrailingSeparators(DatabaseFolder), wanted);
  // When no folder matches, the name as asked for is used, so it is left to the data interface to
  // deal with a folder that is not there.
  OpenDatabaseFolder(onDisk ? *onDisk : wanted, fieldDefs);
}

// Points both interfaces at the folder but opens only the master tables, and those only when field
// definitions are given. The sheet's tables wait for OpenSheet, which relies on the directory set
// here.
void TRVUser::OpenDatabaseFolder(const std::string& relativeFolder, const TRVFieldDefListObjectList* fieldDefs) {
  const std::string folder = DatabaseFolder + relativeFolder;
  MasterData->SetDirectory(folder);
  SheetData->SetDirectory(folder);
  if (fieldDefs) MasterData->OpenTables(fieldDefs, {});
}

// A null header closes the current sheet and clears its name.
void TRVUser::OpenSheet(const TRVQuoteInfo* header, const TRVFieldDefListObjectList* fieldDefs) {
  if (header) {
    SheetName = BaseName(header->FileName);
    SheetData->OpenTables(fieldDefs, header->MainTable);
  } else {
    SheetData->Close();
    SheetName.clear();
  }
}

std::int32_t TRVUser::LoadProducts(bool master, TRVProductDataGrid& grid, bool allDashCodes, bool withPictures,
                                   const TRVPictureResolver& resolver) {
  // All dash codes can be asked for only from the master data; for a sheet the flag is dropped.
  // Pictures are resolved only after a successful load, when the grid holds the rows.
  const std::int32_t code = Data(master).LoadProducts(grid, master && allDashCodes);
  if (code == RESULT_OK && withPictures && resolver) resolver(grid, GetDatabaseName());
  return code;
}

std::int32_t TRVUser::SaveProducts(bool master, TRVProductDataGrid& grid, bool stampAuthor, bool updateVersions,
                                   bool allowNew, bool replaceRows) {
  // Writes this user's name into every row of the caller's own grid, replacing authors already
  // there, and adds the column if it is missing.
  if (stampAuthor) {
    int col = grid.IndexOfColumn("*", "stdLastAuthor");
    if (col < 0) col = grid.AddColumn("*", "stdLastAuthor", dtString);
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(col, row, UserName);
  }
  return Data(master).SaveProducts(grid, updateVersions, allowNew, replaceRows);
}

std::int32_t TRVUser::DeleteProducts(bool master, TRVProductDataGrid& grid) { return Data(master).DeleteProducts(grid); }

int TRVUser::SetColumnKinds(bool master, TRVProductDataGrid& grid) { return Data(master).SetColumnKinds(grid); }

std::int32_t TRVUser::ReplaceCategory(const TGUID& oldID, const TGUID& newID) {
  // This is the user's own lock, not the list's, so a long replacement does not hold up lookups of
  // other users.
  TWriteLock lock(Lock);
  return MasterData->ReplaceCategory(oldID, newID);
}

void TRVUser::SetDatabaseStatus(std::uint8_t status) {
  DatabaseStatus = status;
  SheetData->SetDatabaseStatus(status);
  MasterData->SetDatabaseStatus(status);
}

void TRVUser::SetStatus(std::uint8_t status) {
  // The status changes only when it goes to 1 or comes from 1: from 0 to 1 and from 1 to 2 are
  // taken, from 0 to 2 is ignored.
  if (status == 1 || Status == 1) Status = status;
}

// The order of the fields is the stream format, so whoever reads the stream depends on it. The
// database name is worked out at the time of writing.
void TRVUser::SaveToStream(TStream& stream) const {
  Norv_WritePackedStr(UserName, stream);
  Norv_WritePackedStr(Address, stream);
  Norv_WritePackedStr(GetDatabaseName(), stream);
  Norv_WritePackedStr(SheetName, stream);
  Norv_WritePackedStr(InstanceID, stream);
  stream.WriteU8(0);
}

// ---- TRVUserList ----------------------------------------------------------------------

int TRVUserList::Add(const std::string& databaseFolder, std::string_view userName, std::string_view instanceID,
                     std::string_view address, TRVCallerOrigin origin, const std::string& tempFolder) {
  const std::string name = NormalUserName(userName), addr = Trim(address);
  // A blank name or address gives -2, and a user already in the list gives -1; otherwise the
  // result comes from the base list's Add.
  if (name.empty() || addr.empty()) return -2;
  // Held from the duplicate check to the insertion, so two log-ons with the same identity cannot
  // both get in.
  TWriteLock lock(Sync());
  if (IndexOf(name, addr, instanceID) >= 0) return -1;
  auto user = std::make_shared<TRVUser>(databaseFolder, std::string(instanceID), addr, name, tempFolder, DataFactory);
  user->LastAccess = Clock ? Clock() : Norv_NowUTC();
  user->Origin = origin;
  return TRVThreadList::Add(std::move(user));
}

// Only the user name is normalised here. Address and instance must match exactly, so callers trim
// the address first. The index is good only while the caller holds the lock, since a removal can
// shift it.
int TRVUserList::IndexOf(std::string_view userName, std::string_view address, std::string_view instanceID) const {
  const std::string name = NormalUserName(userName);
  TReadLock lock(Sync());
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->UserName == name && items[i]->Address == address && items[i]->InstanceID == instanceID)
      return static_cast<int>(i);
  return -1;
}

TRVUserPtr TRVUserList::FindUser(const TRVUserID& id, TRVCallerOrigin origin) const {
  TReadLock lock(Sync());
  const int i = IndexOf(id.UserName, Trim(id.Address), id.InstanceID);
  if (i < 0) return nullptr;
  const TRVUserPtr& user = Items()[static_cast<std::size_t>(i)];
  // A matching identity is not enough: the call must come from the connection the user is bound
  // to. A user bound to connection 5 is not found for a caller on connection 7. The pointer
  // returned keeps the user alive even if it is removed from the list afterwards.
  if (user->Origin.Internal != origin.Internal || user->Origin.ConnectionID != origin.ConnectionID) return nullptr;
  return user;
}

TRVUserPtr TRVUserList::FindAnyConnection(const TRVUserID& id) const {
  TReadLock lock(Sync());
  const int i = IndexOf(id.UserName, Trim(id.Address), id.InstanceID);
  if (i < 0) return nullptr;
  const TRVUserPtr& user = Items()[static_cast<std::size_t>(i)];
  // Ignores the connection number but still keeps internal and external callers apart. Rebind
  // needs this to find a user whose connection has changed.
  return user->Origin.Internal == id.Internal ? user : nullptr;
}

bool TRVUserList::Rebind(const TRVUserID& id) {
  TWriteLock lock(Sync());
  const TRVUserPtr user = FindAnyConnection(id);
  if (!user) return false;
  // From here on FindUser succeeds for the new connection and fails for the old one.
  user->Origin = id.Origin();
  return true;
}

int TRVUserList::Remove(const TRVUserID& id, TRVCallerOrigin origin) {
  TWriteLock lock(Sync());
  // Search and removal share one write lock. A caller on another connection gets the same
  // ERROR_INVALIDUSER as one that is not in the list.
  const TRVUserPtr user = FindUser(id, origin);
  if (!user) return ERROR_INVALIDUSER;
  TRVThreadList::Remove(user);
  return RESULT_OK;
}

int TRVUserList::NumUsersByDatabase(std::string_view name) const {
  // A blank name matches the users without a current database, as their name is empty too.
  const std::string wanted = UpperCase(Trim(name));
  int n = 0;
  for (const auto& u : Snapshot()) n += UpperCase(Trim(u->GetDatabaseName())) == wanted;
  return n;
}

int TRVUserList::NumUsersByDatabaseAndForm(std::string_view name, std::string_view sheet) const {
  const std::string db = UpperCase(Trim(name)), form = UpperCase(Trim(sheet));
  int n = 0;
  for (const auto& u : Snapshot())
    n += UpperCase(Trim(u->GetDatabaseName())) == db && UpperCase(Trim(u->SheetName)) == form;
  return n;
}

int TRVUserList::NumUsersByOpenForm(std::string_view sheet) const {
  int n = 0;
  for (const auto& u : Snapshot()) {
    // Caught for each user, so that one that fails is left out and the others are still counted.
    try {
      n += SameText(Trim(u->SheetName), Trim(sheet));
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("EXCEPTION TRAPPED: NumUsersByOpenForm: ") + e.what());
    }
  }
  return n;
}

void TRVUserList::SetUserStatusByDatabase(std::string_view name, std::uint8_t status, const std::string& text,
                                          const TRVUser* except) {
  TWriteLock lock(Sync());
  for (const auto& u : Items()) {
    try {
      // The excepted user gets the new database status, but its own status and text stay as they
      // are. With a null pointer no user is excepted.
      if (u.get() == except) {
        u->SetDatabaseStatus(status);
      } else if (SameText(u->GetDatabaseName(), name)) {
        u->SetStatus(status);
        u->SetDatabaseStatus(status);
        // The text is kept only with status 1; any other status clears it.
        u->StatusText = status == 1 ? text : std::string();
      }
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("EXCEPTION TRAPPED: SetUserStatusByDatabase: ") + e.what());
    }
  }
}

void TRVUserList::CloseSheetForAll(std::string_view sheetFile) {
  // Reduced in the same way as the name OpenSheet stores, so a full path finds its users. Only the
  // data is closed: SheetName stays, and the user still counts as having that sheet open.
  const std::string sheet = BaseName(sheetFile);
  TWriteLock lock(Sync());
  for (const auto& u : Items())
    if (SameText(u->SheetName, sheet)) u->SheetData->Close();
}

void TRVUserList::SaveToStream(TStream& stream) const {
  // The count and the records come from the same snapshot, so they agree even if users log on or
  // off during the writing.
  const auto users = Snapshot();
  stream.WriteI32(-1);
  stream.WriteI32(static_cast<std::int32_t>(users.size()));
  for (const auto& u : users) u->SaveToStream(stream);
}

}  // namespace rv
