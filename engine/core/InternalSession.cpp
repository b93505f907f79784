// Internal sessions (a private log-on of the caller's user on a database,
// for one engine operation) and the database status that locks a database
// and the sessions on it during maintenance.
#include "engine/core/Engine.h"
#include "engine/core/EngineBriefcase.h"

#include <algorithm>
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "engine/core/NameRule.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

constexpr int kFirstInternalAddress = 130;
constexpr int kLastInternalAddress = 254;

bool EndsWithDatabaseExt(const std::string& name) {
  const std::string ext = kDatabaseFolderExt;
  return name.size() > ext.size() && SameText(name.substr(name.size() - ext.size()), ext);
}

}  // namespace

bool TRVEngine::IsServerAccount(const TRVUserID& id) { return SameText(Trim(id.UserName), kServerAccountName); }

int TRVEngine::OpenInternalSession(TRVUserID& id, const std::string& databaseName, TRVUserPtr& user,
                                   std::shared_ptr<TRVDatabase>& database) {
  user.reset();
  database.reset();
  // Only for a logged-on caller or for the engine's own account.
  if (!IsServerAccount(id) && !users_.FindUser(id, id.Origin())) return ERROR_USER_NOTLOGGEDON;
  id.Internal = true;
  id.ConnectionID = 0;
  id.SheetName.clear();
  std::vector<std::string> databases;
  bool isAdministrator = false;
  int result = ERROR_USER_NOTLOGGEDON;
  for (int n = kFirstInternalAddress; n <= kLastInternalAddress; ++n) {
    id.Address = "1.0.0." + std::to_string(n);
    result = LogonAs(id, {}, false, databases, isAdministrator);
    if (result != RESULT_USER_LOGGEDON) break;
  }
  if (result != RESULT_OK) return result == RESULT_USER_LOGGEDON ? ERROR_USER_LOCKED : result;
  user = users_.FindUser(id, id.Origin());
  RV_ASSERT(user != nullptr);

  // A comparison's token names the copy of a database, reached with the
  // rights on that database.
  const auto tokenName = BriefcaseTokenName(databaseName);
  if (!EndsWithDatabaseExt(databaseName) && !tokenName) {
    result = ChangeDatabase(id, databaseName);
    if (result != RESULT_OK) {
      users_.Remove(id, id.Origin());
      user.reset();
      return result;
    }
    database = databases_.FindDatabase(databaseName);
    return RESULT_OK;
  }
  // A data folder named with its extension, or a comparison's copy: a
  // private database object on that folder, when it exists inside the
  // database folder and the user may reach the database it holds.
  const std::string plain =
      tokenName ? *tokenName
                : databaseName.substr(0, databaseName.size() - std::string(kDatabaseFolderExt).size());
  result = userDefs_.CheckDatabaseAccess(id.UserName, plain);
  const auto folder = ResolveRequestName(databaseDir_, databaseName);
  if (result == RESULT_OK && (!folder || !std::filesystem::is_directory(*folder))) result = ERROR_INVALID_DATABASE;
  if (result != RESULT_OK) {
    users_.Remove(id, id.Origin());
    user.reset();
    return result;
  }
  database = std::make_shared<TRVDatabase>(databaseDir_, databaseName, tempDir_);
  {
    std::lock_guard guard(privateMutex_);
    privateDatabases_.push_back(database);
  }
  std::lock_guard placement(placement_);
  user->OpenDatabaseFolder(databaseName, MasterFieldDefs());
  user->OpenSheet(nullptr, nullptr);
  return RESULT_OK;
}

int TRVEngine::CloseInternalSession(const TRVUserID& id, const std::shared_ptr<TRVDatabase>& database) {
  const TRVUserPtr user = users_.FindUser(id, id.Origin());
  if (!user) return ERROR_USER_NOTLOGGEDON;
  bool isPrivate = false;
  {
    std::lock_guard guard(privateMutex_);
    const auto it = std::find(privateDatabases_.begin(), privateDatabases_.end(), database);
    if (database && it != privateDatabases_.end()) {
      privateDatabases_.erase(it);
      isPrivate = true;
    }
  }
  DisconnectFromSheet(*user);
  if (isPrivate) {
    user->OpenSheet(nullptr, nullptr);
    user->OpenDatabase({}, nullptr);
  } else {
    DisconnectFromDB(*user);
  }
  return users_.Remove(id, id.Origin());
}

int TRVEngine::SetDatabaseStatus(const std::string& name, std::uint8_t status, const std::string& lockText,
                                 const TRVUser* actor) {
  const std::string who = actor ? actor->UserName : std::string("Server");
  try {
    databases_.SetStatus(name, status);
  } catch (const std::exception&) {
    Norv_DebugStr("EXCEPTION SetDatabaseStatus 1 - " + who + " " + name + " " + std::to_string(status));
    return ERROR_LOCKING_DATABASE;
  }
  // A locked database is being changed underneath (tables dropped,
  // replaced, emptied): the next sheet open rebuilds everything.
  if (status == dbsLocked) ForgetOpenSheets(name);
  try {
    std::lock_guard placement(placement_);
    users_.SetUserStatusByDatabase(name, status, status == dbsLocked ? lockText : std::string(), actor);
  } catch (const std::exception&) {
    if (status == dbsLocked) databases_.SetStatus(name, dbsEnabled);
    Norv_DebugStr("EXCEPTION SetDatabaseStatus 2 - " + who + " " + name + " " + std::to_string(status));
    return ERROR_LOCKING_DATABASE;
  }
  return RESULT_OK;
}

}  // namespace rv
