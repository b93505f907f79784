// TRVEngine: the object that serves the protocol's requests on the
// server's data.  One exists per system manager; it owns the open sheets,
// the databases, the user definitions and the logged-on users, and
// registers the request handlers on the manager that owns it.
//
// Its operations are defined by concern: start-up and identification
// (Engine.cpp), log-on and the caller's database (EngineLogon.cpp), the
// database requests (EngineDatabases.cpp), internal sessions and the
// database status (InternalSession.cpp), the status report and user
// requests (EngineStatus.cpp), the variables, defaults, logs and
// disconnection (EngineVariables.cpp), the engine state (EngineState.cpp).
// The handlers that read the requests' payloads, call the operations and
// write the replies come in the units of EngineHandlerUnits.def, each
// registering its own (EngineHandlers.h).  The engine's locks are its own:
// a handler reaches the state only through the operations and the lists
// below, which guard themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/codes/RequestCodes.h"
#include "core/data/DataGrid.h"
#include "core/data/Products.h"
#include "core/data/ServerAccount.h"
#include "core/data/UserUpdateList.h"
#include "core/settings/Prefs.h"
#include "engine/core/DefaultIniManager.h"
#include "engine/core/NameRule.h"
#include "engine/core/OpenForms.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/storage/RVDatabaseList.h"
#include "engine/system/SystemManager.h"
#include "engine/users/LoggedOnUsers.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVUserControls.h"

namespace rv {

class TRVEngine : public TRVSystemEngine {
public:
  // Builds the members on the folders of dirs and runs Init; with a
  // manager, registers the handlers, the rights check and the LastAccess
  // touch on it.  A users file that cannot be read raises.
  explicit TRVEngine(const TRVDirs& dirs, TRVSystemManager* manager = nullptr);
  ~TRVEngine() override;

  // What the engine holds; each of these lists guards itself.
  TRVOpenFormDataList& OpenForms() { return openForms_; }
  const TRVOpenFormDataList& OpenForms() const { return openForms_; }
  TRVDatabaseList& Databases() { return databases_; }
  const TRVDatabaseList& Databases() const { return databases_; }
  TRVUserDefList& UserDefs() { return userDefs_; }
  const TRVUserDefList& UserDefs() const { return userDefs_; }
  TRVUserList& Users() { return users_; }
  const TRVUserList& Users() const { return users_; }
  // The staged client program's version, -1 when none is staged.
  std::int64_t ClientExeVersion() const { return clientExeVersion_; }
  // A client program staged in the bin folder: its version becomes the one
  // callers are compared with (on the manager too, when there is one).
  void StageClientExeVersion(std::int64_t version, TRVSystemManager* manager);
  // The server's obsolete and deleted sheet lists (MarkSheetsObsolete).
  const std::vector<std::string>& ObsoleteSheets() const { return obsoleteSheets_; }
  const std::vector<std::string>& DeletedSheets() const { return deletedSheets_; }
  // Runs look on the user-defined choice controls of Admin/Custom/Controls
  // under their lock.
  void ReadUserControls(const std::function<void(const TRVUserControlManager&)>& look);

  // The ten start-up steps; 2000, or 3037 when the master sheet could not
  // be opened (the engine runs either way).
  int Init();
  int InitResult() const { return initResult_; }
  void LoadObsoleteLists();

  static std::uint64_t GetEngineFileVersion();
  static std::string GetEngineVersionText(std::uint64_t version);

  const std::string& FormsFolder() const { return openForms_.FormsFolder; }
  const std::string& DatabaseFolder() const { return databaseDir_; }
  // The install's folders, each with a trailing "/".
  const std::string& RootFolder() const { return rootDir_; }
  const std::string& SystemFolder() const { return systemDir_; }
  const std::string& PictureFolder() const { return pictureDir_; }
  const std::string& AdminFolder() const { return adminDir_; }
  const std::string& BinFolder() const { return binDir_; }
  const std::string& TempFolder() const { return tempDir_; }

  // Log-on and the caller's database (EngineLogon.cpp).
  int Logon(const TRVUserID& id, const std::string& password, std::vector<std::string>& databases,
            bool& isAdministrator);
  int Logoff(const TRVUserID& id);
  int ChangeDatabase(const TRVUserID& id, const std::string& databaseName);
  int CheckMasterSync(const TRVUserID& id);
  int GetAvailableDatabases(const TRVUserID& id, std::vector<std::string>& list);
  int DisconnectUserFromDB(const TRVUserID& id);
  int DisconnectUserFromQuoteSheet(const TRVUserID& id);
  int GetUser(const TRVUserID& id, TRVUserPtr& user, bool needAdministrator = false);
  int GetUserDatabase(const TRVUserID& id, TRVUserPtr& user, std::shared_ptr<TRVDatabase>& database);
  int GetUserQuoteData(const TRVUserID& id, bool useMaster, std::shared_ptr<TRVQuoteData>& quoteData,
                       std::shared_ptr<TRVDatabase>& database, TRVUserPtr& user);

  // Databases (EngineDatabases.cpp).  Names are checked by the name rule.
  int CreateDatabase(const std::string& name);
  // remaining receives what could not be removed (then 3001).
  int DeleteDatabase(const std::string& name, std::string& remaining);
  // Removes a database's folder in place of std::filesystem::remove_all: a
  // test puts in one that fails part-way, as a file that cannot be removed
  // makes the removal fail.
  std::function<void(const std::string& folder, std::error_code& error)> RemoveDatabaseFolder;
  int OptimizeDatabase(const TRVUserID& id, const std::string& name, std::vector<std::string>& errors);
  int DeleteQuotes(const TRVUserID& id, const std::string& name, std::uint8_t flags);
  // Whether the caller's definition may reach the named database (2000,
  // 3005, 3009, 3010): the database a payload names, beside the request
  // table's right.
  int CheckNamedDatabase(const TRVUserID& id, const std::string& name) const;
  // The database's folder when the name passes the name rule.
  std::optional<std::string> ResolveDatabaseName(const std::string& name) const {
    return ResolveRequestName(databaseDir_, name, kDatabaseFolderExt);
  }

  // Sheets (EngineSheets.cpp).  A sheet or template name passes the name
  // rule (one path component, inside the forms folder) or is refused.
  int OpenQuoteSheet(const TRVUserID& id, const std::string& sheetName);
  // Leaves the user's current sheet, opens the named one in the database
  // (3017 when it cannot be read), and brings the database's rates in line
  // with it; sheets are opened one at a time.
  int OpenSheet(const std::string& sheetName, TRVUser& user, const std::shared_ptr<TRVDatabase>& database);
  // Stored rates the sheet lacks go, rates it adds come in with its
  // default, friendly names follow the sheet's; the rates are saved only
  // when one of these changed something.  2000.
  static int SyncDatabaseRates(TRVDatabase& database, const TRVRateDataGrid& sheetRates);
  // 2000 with the new file's name, 3040 for a blank or refused name.
  int CreateCustomSheet(const std::string& templateName, const std::string& company, const std::string& name,
                        const std::string& description, std::string& fileName);
  // 2000, or 3013 (see TRVOpenFormDataList::UpdateSheetInfo).
  int UpdateCustomSheet(const std::string& sheetName, const std::string& company, const std::string& name,
                        const std::string& description);
  // The forms folder's file of the name's base name with ext, when the
  // name passes the name rule.
  std::optional<std::string> ResolveSheetName(const std::string& name, const char* ext) const;
  // A sheet's definitions for work of the engine's own: its file read into
  // the open-sheet cache unless it is there (wasOpen tells which); raises
  // when the name is refused or the file cannot be read.  ReturnSheetForm
  // drops it from the cache again unless it was open or a session uses it.
  std::shared_ptr<TRVOpenFormData> BorrowSheetForm(const std::string& sheetName, bool& wasOpen);
  void ReturnSheetForm(const std::string& sheetName, bool wasOpen);

  // Internal sessions and the database status (InternalSession.cpp).
  // id becomes the session's identity (an internal one of the caller's
  // user); the session's entry and database are answered.
  int OpenInternalSession(TRVUserID& id, const std::string& databaseName, TRVUserPtr& user,
                          std::shared_ptr<TRVDatabase>& database);
  int CloseInternalSession(const TRVUserID& id, const std::shared_ptr<TRVDatabase>& database);
  int SetDatabaseStatus(const std::string& name, std::uint8_t status, const std::string& lockText,
                        const TRVUser* actor);
  static bool IsServerAccount(const TRVUserID& id);
  // Every user definition's rights follow the database list as it is.
  void BringRightsInLine();
  // Whether the database list holds the name (ignoring case).
  bool IsDatabaseListed(const std::string& name) const;
  // Lists the database folders on disk again; every user definition's
  // rights then follow the list, or with addOnly only gain the databases
  // they lack.
  void RefreshDatabaseList(bool addOnly = false);

  // The status report and the user requests (EngineStatus.cpp).  The
  // report: the text (infoType 0, 1252) or the "RVSysInfo" document (4,
  // UTF-8), each line ended by CR LF; other types answer
  // ERROR_UNHANDLED_INFOTYPE.
  int GetSystemInfo(std::uint8_t infoType, std::string& report);
  int AddNewUser(const TRVUserID& id, const TAddNewUserRequest& user);
  // The caller's own record, without its password.
  int RetrieveUserInfo(const TRVUserID& id, TStream& stream, int version);
  // The users list without passwords; a caller who is not a logged-on
  // administrator gets of every other definition only what the log-on
  // form needs (name, group mark, enabled, administrator).
  int RetrieveUserDefList(const TRVUserID& id, bool compressed, TStream& stream, int version);

  // Server and client variables, common defaults, logs, the update users
  // list and disconnection (EngineVariables.cpp).
  int GetServerVar(const TRVUserID& id, const std::string& path, std::string& value);
  int SetServerVar(const std::string& path, const std::string& value);
  int GetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t type, std::string& value);
  int SetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t type,
                        const std::string& value);
  bool UseCommonDefaults();
  TRVDefaultIniManager& CommonDefaults() { return *commonDefaults_; }
  // The log's lines, each ended by CR LF, as one zlib stream.
  std::string GetLog(std::uint8_t kind) const;
  void GetUpdateUsers(TRVUserUpdateList& list) const;
  int DisconnectUser(const TRVUserID& id, const std::string& userName, const std::string& address,
                     const std::string& instanceID);
  int DisconnectOrphanedUsers(const TRVUserID& id, bool force);

  // Sheets, user definitions and queries (EngineSheetRequests.cpp,
  // EngineUserDefs.cpp, EngineQueries.cpp).
  // One line per template of the forms folder: FileName|Company|Name|Description.
  std::vector<std::string> GetTemplates() const;
  // Adds the names (each followed by ";") to the server's obsolete and
  // deleted lists and rebuilds every user's lists.  A caller who is no
  // administrator may mark only custom sheets (3012 otherwise).
  int MarkSheetsObsolete(const TRVUserID& id, const std::string& obsolete, const std::string& deleted);
  std::string GetUserControlDocument();
  // Replaces the definition named userName with the record (read from the
  // stream by the caller); 2000, 3005, 3011, 3012.
  int UpdateUser(const TRVUserID& id, const std::string& userName, const TRVUserDef& record);
  int DeleteUserDef(const TRVUserID& id, const std::string& userName);
  // The free query's result grid, in an internal session on the database.
  int RunQuery(const TRVUserID& id, const std::string& databaseName, const std::string& sql, TRVDataGrid& grid);
  int GetStandardFields(const TRVUserID& id, const TRVModelDashList& products, TRVDataGrid& grid);
  int GetTableNames(const std::string& databaseName, std::vector<std::string>& names);
  int GetMasterPictureCaptions(const TRVUserID& id, const std::string& model, const std::string& dash,
                               std::vector<std::string>& captions);
  // Backs the users file up and writes the definitions into it.
  void SaveUsersFile();
  // The engine state: the sessions as a stream that survives a reload of
  // the engine (EngineState.cpp).  SaveState writes it into the file and
  // the reply; withBindings adds each session's connection after it, which
  // LoadState reads when it follows the stream.
  std::string GetSaveStateFileName() const { return rootDir_ + "Programs/SaveState.bin"; }
  void SaveState(TStream& reply, bool withBindings);
  void LoadState(TStream& request);

private:
  void AddServerAccount();
  int CheckCredentials(const std::string& name, const std::string& password, bool comparePassword) const;
  int LogonAs(const TRVUserID& id, const std::string& password, bool comparePassword,
              std::vector<std::string>& databases, bool& isAdministrator);
  int OpenDatabase(TRVUser& user, const std::string& name);
  int DisconnectFromDB(TRVUser& user);
  int DisconnectFromSheet(TRVUser& user);
  const TRVFieldDefListObjectList* MasterFieldDefs() const;
  // Logs the entry off in its own name.
  int LogoffEntry(const TRVUser& user);

  // Under openSheetSection_: whether the session's sheet tables are open on
  // this entry in this database, and whether the database's rates were
  // brought in line with it (once per loaded sheet and open database).
  bool SessionHasSheet(const TRVUser& user, const std::shared_ptr<TRVOpenFormData>& entry,
                       const std::shared_ptr<TRVDatabase>& database) const;
  bool RatesInLine(const std::shared_ptr<TRVOpenFormData>& entry, const std::shared_ptr<TRVDatabase>& database);
  // Forgets both for every sheet in that database.
  void ForgetOpenSheets(const std::string& databaseName);

  TRVOpenFormDataList openForms_;
  TRVDatabaseList databases_;
  TRVUserDefList userDefs_;
  TRVUserList users_;
  std::int64_t clientExeVersion_ = -1;
  std::vector<std::string> obsoleteSheets_, deletedSheets_;
  // The user-defined choice controls; used only under userControlSection_.
  TRVUserControlManager userControls_;
  // Held by log-on and the change of database, by log-off, by the opening
  // and closing of sheets, and by every use of the user controls.
  std::recursive_mutex logonSection_, logoffSection_, openSheetSection_, userControlSection_;

  std::string rootDir_, adminDir_, databaseDir_, binDir_, tempDir_, systemDir_, pictureDir_;
  // The sessions' placement: every change of a session's database or
  // sheet, and every count of sessions by database or sheet, holds it, so a
  // count never reads a session that another request is moving.  Taken
  // after logonSection_, logoffSection_ or openSheetSection_, never before.
  std::recursive_mutex placement_;
  struct TSheetInDatabase {
    std::weak_ptr<TRVOpenFormData> entry;
    std::weak_ptr<TRVDatabase> database;
  };
  std::map<const TRVUser*, TSheetInDatabase> sessionSheets_;
  std::vector<TSheetInDatabase> ratesInLine_;
  int initResult_ = 0;
  // Private databases of internal sessions on folders outside the list.
  std::mutex privateMutex_;
  std::vector<std::shared_ptr<TRVDatabase>> privateDatabases_;
  std::unique_ptr<TRVDefaultIniManager> commonDefaults_ =
      std::make_unique<TRVDefaultIniManager>(adminDir_ + "Common_Defaults.ini");
  // Held by every read-change-write of the client variables' file.
  std::mutex clientVarsMutex_;
};

// An internal session that closes itself when it goes out of scope, on
// every way out: the one form every handler opens its sessions in.
class TRVInternalSessionScope {
public:
  // Opens the session as the caller on the database; Result() answers how.
  TRVInternalSessionScope(TRVEngine& engine, const TRVUserID& caller, const std::string& databaseName)
      : engine_(engine), id_(caller) {
    result_ = engine_.OpenInternalSession(id_, databaseName, user_, database_);
  }
  ~TRVInternalSessionScope() {
    if (result_ == RESULT_OK) engine_.CloseInternalSession(id_, database_);
  }
  TRVInternalSessionScope(const TRVInternalSessionScope&) = delete;
  TRVInternalSessionScope& operator=(const TRVInternalSessionScope&) = delete;
  int Result() const { return result_; }
  // The session's own identity and entry, valid once Result() is RESULT_OK.
  const TRVUserID& Id() const { return id_; }
  const TRVUserPtr& User() const { return user_; }
  const std::shared_ptr<TRVDatabase>& Database() const { return database_; }
private:
  TRVEngine& engine_;
  TRVUserID id_;
  TRVUserPtr user_;
  std::shared_ptr<TRVDatabase> database_;
  int result_ = 0;
};
// Sheet names from list lines: trimmed, without folder and extension,
// comments ("#") and blanks dropped, sorted and one per name ignoring case.
std::vector<std::string> SortSheetNames(const std::vector<std::string>& lines);

// Installs the engine as the one the system manager builds (InitRVSystem),
// on the folders of RVPrefs().
void InstallRVEngine();

}  // namespace rv
