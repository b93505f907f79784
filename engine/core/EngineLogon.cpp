// Log-on, log-off, the caller's database and the lookups with which every
// other request finds the caller's entry, database and sheet data.
#include "engine/core/Engine.h"

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/users/HostLogonToken.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Keeps track of who is logged on and which database and sheet each user has open. A log-on checks
// the user definitions and then adds an entry to the user list or takes over the caller's existing
// one; later requests find that entry by the caller and its connection. ChangeDatabase moves the
// entry between databases. Databases and sheets are shared, opened for their first user and closed
// with their last, so counting users and changing an entry happen together under the placement_
// lock.
std::string Who(const TRVUserID& id) { return id.UserName + " " + id.Address + " " + id.InstanceID; }

// Traces the failed lookup and hands back the code, so a caller can do both in its return
// statement.
int NotLoggedOn(const std::string& what, const TRVUserID& id) {
  Norv_DebugStr(what + " ERROR_USER_NOTLOGGEDON " + Who(id));
  return ERROR_USER_NOTLOGGEDON;
}

// Appends without clearing, so the callers empty the list first. Entries with no access are left
// out.
void DatabasesOf(const TRVUserDef& def, std::vector<std::string>& list) {
  for (int i = 0; i < def.Rights.Count(); ++i) {
    const TRVUserDatabaseRights& r = def.Rights.GetItem(i);
    if (r.Access != 0) list.push_back(r.DatabaseName);
  }
}

}  // namespace

// 3005 unknown or a group, 3008 disabled, 3006 a wrong password (exact);
// 2000 when they pass.
int TRVEngine::CheckCredentials(const std::string& name, const std::string& password, bool comparePassword) const {
  // The account's own entry supplies the group flag and the password, while both it and the
  // effective definition must be enabled. The password comes last, so a disabled account gets 3008
  // whatever password was sent.
  const TRVUserDefPtr def = userDefs_.FindName(name);
  if (!def || def->IsGroup) return ERROR_INVALIDUSER;
  const auto effective = userDefs_.GetEffectiveDef(name);
  if (!def->Enabled || !effective || !effective->Enabled) return ERROR_USERDISABLED;
  if (comparePassword && !def->CheckPassword(password)) return ERROR_INVALIDPASSWORD;
  return RESULT_OK;
}

int TRVEngine::LogonAs(const TRVUserID& id, const std::string& password, bool comparePassword,
                       std::vector<std::string>& databases, bool& isAdministrator) {
  // The outputs are reset first, so a refused log-on leaves no databases and no administrator flag
  // from an earlier call.
  isAdministrator = false;
  databases.clear();
  // The host's task plug-ins log on as the built-in account with the host's
  // per-run token; from any other connection the token is a wrong password.
  if (comparePassword && id.FromHostProcess && SameText(id.UserName, kServerAccountName) &&
      MatchesHostLogonToken(password))
    comparePassword = false;
  int result;
  // Looks for the caller's session on any connection, not just the calling one, so that a client
  // that reconnected finds its old entry.
  if (users_.FindAnyConnection(id)) {
    result = CheckCredentials(id.UserName, password, comparePassword);
    // The right password takes the session over to the calling connection
    // (a client that reconnected); anything else leaves it where it was.
    if (result == RESULT_OK) {
      users_.Rebind(id);
      result = RESULT_USER_LOGGEDON;
    }
  } else {
    result = CheckCredentials(id.UserName, password, comparePassword);
    if (result == RESULT_OK) {
      // -1 means that the list already holds this caller; any other negative value is answered as
      // an invalid user.
      const int added = users_.Add(databaseDir_, id.UserName, id.InstanceID, Trim(id.Address), id.Origin(), tempDir_);
      // Two log-ons of one caller at once: the list keeps the first entry.
      if (added == -1) {
        // The entry that won may have been logged off again by now, and then there is nothing to
        // take over.
        if (!users_.FindAnyConnection(id)) return ERROR_USER_NOTLOGGEDON;
        users_.Rebind(id);
        result = RESULT_USER_LOGGEDON;
      } else if (added < 0) {
        return ERROR_INVALIDUSER;
      }
    }
  }
  if (result == RESULT_OK || result == RESULT_USER_LOGGEDON) {
    // Both the databases and the administrator flag come from the effective definition, not from
    // the account's own entry.
    const auto def = userDefs_.GetEffectiveDef(id.UserName);
    DatabasesOf(*def, databases);
    isAdministrator = def->Administrator;
  }
  return result;
}

int TRVEngine::Logon(const TRVUserID& id, const std::string& password, std::vector<std::string>& databases,
                     bool& isAdministrator) {
  // Only engine code makes internal sessions (OpenInternalSession).
  TRVUserID peer = id;
  peer.Internal = false;
  return LogonAs(peer, password, true, databases, isAdministrator);
}

// Closes what the user has open and then removes the entry. The results of the two disconnects are
// not looked at, so the entry goes even if its database is no longer found.
int TRVEngine::Logoff(const TRVUserID& id) {
  std::lock_guard section(logoffSection_);
  const TRVUserPtr user = users_.FindUser(id, id.Origin());
  if (!user) return ERROR_INVALIDUSER;
  // The sheet goes first: DisconnectFromDB also clears the user's sheet, and DisconnectFromSheet
  // would then have no name by which to close it.
  DisconnectFromSheet(*user);
  DisconnectFromDB(*user);
  {
    std::lock_guard sheets(openSheetSection_);
    // The map is keyed by the entry's address. A record left behind could be taken for that of a
    // later entry placed at the same address.
    sessionSheets_.erase(user.get());
  }
  return users_.Remove(id, id.Origin());
}

int TRVEngine::GetUser(const TRVUserID& id, TRVUserPtr& user, bool needAdministrator) {
  user = users_.FindUser(id, id.Origin());
  if (!user) return NotLoggedOn("GetUser", id);
  // The entry is already handed out when the administrator check fails, so callers must go by the
  // code and not by the pointer.
  return needAdministrator ? userDefs_.CheckAdministrator(user->UserName) : RESULT_OK;
}

int TRVEngine::GetUserDatabase(const TRVUserID& id, TRVUserPtr& user, std::shared_ptr<TRVDatabase>& database) {
  database.reset();
  user = users_.FindUser(id, id.Origin());
  if (!user) return NotLoggedOn("GetUserDatabase", id);
  database = databases_.FindDatabase(user->GetDatabaseName());
  if (!database) return ERROR_CANNOT_FIND_DATABASE;
  // The lock covers only the reading of the status. For a locked database the pointer stays set
  // although an error is returned.
  TReadLock lock(database->Lock);
  return database->Status == dbsLocked ? ERROR_DATABASE_NOT_ENABLED : RESULT_OK;
}

// Finds the sheet data a request works on: the master sheet's if asked for, otherwise that of the
// sheet named in the request, which must be the master or the one the user has open.
int TRVEngine::GetUserQuoteData(const TRVUserID& id, bool useMaster, std::shared_ptr<TRVQuoteData>& quoteData,
                                std::shared_ptr<TRVDatabase>& database, TRVUserPtr& user) {
  quoteData.reset();
  if (const int result = GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  const std::string& master = RVVersionInfo().MasterSheetName;
  std::string sheet = useMaster ? master : id.SheetName;
  if (!SameText(sheet, master) && !SameText(sheet, user->SheetName)) {
    // The request header carries at most 32 characters of the sheet name.
    if (user->SheetName.size() > 32 && SameText(user->SheetName.substr(0, 32), sheet))
      sheet = user->SheetName;
    else
      return ERROR_INCORRECT_FORMNAME;
  }
  // The version is compared whenever the sheet came from the request, even if it names the master
  // sheet. Below zero the client's file is the older one, above zero the engine's.
  if (!useMaster) {
    const std::int32_t order = CompareFileVersions(static_cast<std::uint64_t>(id.SheetVersion),
                                                   openForms_.GetSheetVersion(sheet));
    if (order < 0) return ERROR_OUTOFSYNC_OLDCLIENTFILE;
    if (order > 0) return ERROR_OUTOFSYNC_OLDSERVERFILE;
  }
  quoteData = database->QuoteDataList.FindQuoteData(sheet);
  return quoteData ? RESULT_OK : ERROR_CANNOT_FIND_QUOTEDATA;
}

int TRVEngine::CheckMasterSync(const TRVUserID&) {
  // The client brings its master sheet file in line before it asks; every
  // master version is served.
  return RESULT_OK;
}

int TRVEngine::GetAvailableDatabases(const TRVUserID& id, std::vector<std::string>& list) {
  // Cleared before the checks, so a refusal leaves the list empty.
  list.clear();
  const auto def = userDefs_.GetEffectiveDef(id.UserName);
  const TRVUserDefPtr own = userDefs_.FindName(id.UserName);
  if (!def || !own) return ERROR_INVALIDUSER;
  if (!own->Enabled || !def->Enabled) return ERROR_USERDISABLED;
  DatabasesOf(*def, list);
  return RESULT_OK;
}

// The caller gets a plain pointer into the open master sheet, which owns nothing, or null while no
// master sheet is open.
const TRVFieldDefListObjectList* TRVEngine::MasterFieldDefs() const {
  const auto master = openForms_.GetMasterData();
  return master ? &master->FieldDefs : nullptr;
}

int TRVEngine::OpenDatabase(TRVUser& user, const std::string& name) {
  // DisconnectFromDB takes this lock again below on the same thread, so it must be a lock that
  // allows that.
  std::lock_guard placement(placement_);
  const std::string trace = "TRVSystemManager.OpenDatabase " + user.UserName + ": " + name;
  Norv_DebugStr(trace + " IsDBAvailable");
  // Access and the master sheet are checked before the disconnect, so a refusal there leaves the
  // user in the current database. A failure after it leaves the user with none.
  if (const int access = userDefs_.CheckDatabaseAccess(user.UserName, name); access != RESULT_OK) {
    Norv_DebugStr(trace + " " + std::to_string(access));
    return access;
  }
  const auto master = openForms_.GetMasterData();
  // Without the master sheet no database can be opened (its tables are
  // the master sheet's).
  if (!master) throw std::runtime_error("The master sheet is not open on the engine.");
  Norv_DebugStr(trace + " Disconnect");
  DisconnectFromDB(user);
  Norv_DebugStr(trace + " GetDB");
  if (!databases_.FindDatabase(name)) {
    Norv_DebugStr(trace + " AddDatabase");
    // -1 is let through, and the lookup that follows decides whether the database is there.
    if (databases_.OpenDatabase(name) < -1) return ERROR_INVALID_DATABASE;
    Norv_DebugStr("Databases " + std::to_string(databases_.Count()));
  }
  const auto database = databases_.FindDatabase(name);
  if (!database) return ERROR_INVALID_DATABASE;
  // The user was disconnected above and is not counted, so zero means this is the first user. Only
  // then are the master's quote data opened and the rates brought in line.
  if (users_.NumUsersByDatabase(name) == 0) {
    Norv_DebugStr(trace + " Open Master Form");
    database->OpenQuoteData(master->Header, master->FieldDefs);
    Norv_DebugStr(trace + " CheckRateDefs");
    SyncDatabaseRates(*database, master->Rates);
  }
  Norv_DebugStr(trace + " SetCurrentDB");
  // Takes the name as the database spells it, not as the caller typed it.
  user.OpenDatabase(database->Name, &master->FieldDefs);
  Norv_DebugStr(trace + " SetCurrentForm");
  // The user starts in the new database without a sheet and has to select one again.
  user.OpenSheet(nullptr, nullptr);
  Norv_DebugStr("TRVSystemManager.OpenDatabase finished");
  return RESULT_OK;
}

int TRVEngine::ChangeDatabase(const TRVUserID& id, const std::string& databaseName) {
  std::lock_guard section(logonSection_);
  Norv_DebugStr("ECS *" + databaseName + "*");
  // Traces the end on every return path. It is declared after the lock and so destroyed before it,
  // which puts the trace line inside the locked section.
  struct TLeave {
    ~TLeave() { Norv_DebugStr("LCS"); }
  } leave;
  const TRVUserPtr user = users_.FindUser(id, id.Origin());
  // A blank name means leaving the current database without opening another.
  if (!Trim(databaseName).empty()) {
    Norv_DebugStr("RVCompare " + std::to_string(openForms_.Count()) + " forms: " +
                  std::to_string(static_cast<std::uint32_t>(static_cast<std::uint64_t>(id.MasterVersion) >> 32)));
    if (const int sync = CheckMasterSync(id); sync != RESULT_OK) return sync;
    Norv_DebugStr("UserByID");
    if (!user) return NotLoggedOn("ChangeDatabase", id);
    Norv_DebugStr("OpenDatabase");
    return OpenDatabase(*user, Trim(databaseName));
  }
  if (!user) return NotLoggedOn("ChangeDatabase", id);
  Norv_DebugStr("DisconnectUserFromQuoteSheet");
  DisconnectFromSheet(*user);
  Norv_DebugStr("DisconnectUserFromDB");
  DisconnectFromDB(*user);
  Norv_DebugStr("exiting");
  return RESULT_OK;
}

int TRVEngine::DisconnectFromDB(TRVUser& user) {
  std::lock_guard placement(placement_);
  const std::string name = user.GetDatabaseName();
  if (name.empty()) return RESULT_OK;
  const auto database = databases_.FindDatabase(name);
  // If the database is no longer found, the user's entry stays as it is.
  if (!database) return ERROR_CANNOT_FIND_DATABASE;
  // The user still counts here, so 1 means nobody else is in the database. The count must come
  // before the entry is cleared below.
  if (users_.NumUsersByDatabase(name) <= 1) databases_.CloseDatabase(name);
  user.OpenSheet(nullptr, nullptr);
  user.OpenDatabase({}, nullptr);
  return RESULT_OK;
}

int TRVEngine::DisconnectFromSheet(TRVUser& user) {
  std::lock_guard placement(placement_);
  // The master sheet stays open: every database is built on it.
  if (!user.SheetName.empty() && !SameText(user.SheetName, RVVersionInfo().MasterSheetName) &&
      users_.NumUsersByOpenForm(user.SheetName) <= 1)
    openForms_.RemoveOpenForm(user.SheetName);
  user.OpenSheet(nullptr, nullptr);
  return RESULT_OK;
}

int TRVEngine::DisconnectUserFromDB(const TRVUserID& id) {
  const TRVUserPtr user = users_.FindUser(id, id.Origin());
  return user ? DisconnectFromDB(*user) : NotLoggedOn("DisconnectUserFromDB", id);
}

// Gives up only the sheet; the user stays in the database.
int TRVEngine::DisconnectUserFromQuoteSheet(const TRVUserID& id) {
  const TRVUserPtr user = users_.FindUser(id, id.Origin());
  return user ? DisconnectFromSheet(*user) : NotLoggedOn("DisconnectUserFromQuoteSheet", id);
}

}  // namespace rv
