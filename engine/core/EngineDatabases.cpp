// Creating, deleting, optimizing and emptying product databases.  Each runs
// under the engine's write lock (the request table); the names they are
// given pass the name rule before anything is touched.
#include "engine/core/Engine.h"

#include <filesystem>
#include <system_error>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/NameRule.h"
#include "engine/storage/RVFolderTables.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "platform/text/AsciiCase.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// The tables every database keeps whatever is optimized or emptied: the
// global tables.
std::vector<std::string> GlobalTableNames() {
  return {kRatesTable,    kCompaniesTable, kContactsTable,      kCategoriesTable,
          kHistoryTable,  kVersionsTable,  kCheckoutsTable,     kExchangeRatesTable};
}

std::string LockText(const std::string& actor, const char* what) {
  return "Database momentarily locked by " + actor + "- " + what + ".";
}

// The acting user's own session takes part in a lock only when it is on
// the locked database; a session elsewhere is left alone.
TRVUserPtr ActorOn(const TRVUserPtr& user, const std::string& name) {
  return user && SameText(user->GetDatabaseName(), name) ? user : nullptr;
}

}  // namespace

int TRVEngine::CheckNamedDatabase(const TRVUserID& id, const std::string& name) const {
  return userDefs_.CheckDatabaseAccess(id.UserName, name);
}

int TRVEngine::CreateDatabase(const std::string& name) {
  const auto folder = ResolveDatabaseName(name);
  if (!folder) return ERROR_INVALID_DATABASENAME;
  if (IsDatabaseListed(name)) return ERROR_DATABASE_EXISTS;
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error || !fs::is_directory(*folder)) return ERROR_CANNOT_CREATEDIRECTORY;
  RefreshDatabaseList(true);
  return RESULT_OK;
}

int TRVEngine::DeleteDatabase(const std::string& name, std::string& remaining) {
  remaining.clear();
  if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  {
    std::lock_guard placement(placement_);
    if (users_.NumUsersByDatabase(name) > 0) return ERROR_DATABASEINUSE;
  }
  // Every connection to the file goes before the file does.
  databases_.CloseDatabase(name);
  const std::string folder = databases_.FolderOf(name);
  std::error_code error;
  if (fs::exists(folder, error)) {
    if (RemoveDatabaseFolder)
      RemoveDatabaseFolder(folder, error);
    else
      fs::remove_all(folder, error);
    if (fs::exists(folder)) {
      for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied,
                                                                 error))
        remaining += (remaining.empty() ? "" : ", ") + fs::relative(entry.path(), folder).string();
      if (remaining.empty()) remaining = fs::path(folder).filename().string();
    }
  }
  RefreshDatabaseList();
  if (!remaining.empty()) {
    remaining = "The database " + name + " could not be deleted completely; remaining: " + remaining;
    return ERROR_GENERICERROR;
  }
  return RESULT_OK;
}

int TRVEngine::OptimizeDatabase(const TRVUserID& id, const std::string& name, std::vector<std::string>& errors) {
  if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  if (!IsDatabaseListed(name)) return ERROR_INVALID_DATABASE;
  const auto master = openForms_.GetMasterData();
  if (!master) throw std::runtime_error("The master sheet is not open on the engine.");
  const bool opened = !databases_.FindDatabase(name);
  if (opened && databases_.OpenDatabase(name) < -1) return ERROR_INVALID_DATABASE;
  const std::string actor = IsServerAccount(id) ? std::string("Server") : id.UserName;
  const TRVUserPtr caller = ActorOn(users_.FindUser(id, id.Origin()), name);
  if (SetDatabaseStatus(name, dbsLocked, LockText(actor, "Optimizing"), caller.get()) != RESULT_OK) {
    if (opened) databases_.CloseDatabase(name);
    return ERROR_LOCKING_DATABASE;
  }
  struct TUndo {
    TRVEngine& engine;
    const std::string& name;
    const TRVUser* actor;
    bool opened;
    ~TUndo() {
      engine.SetDatabaseStatus(name, dbsEnabled, {}, actor);
      if (opened) engine.Databases().CloseDatabase(name);
    }
  } undo{*this, name, caller.get(), opened};

  std::vector<std::string> keep = GlobalTableNames();
  master->FieldDefs.GetTableNames(keep);

  // Marked products go through a session on this database, never the
  // caller's own (which may sit on another one).
  TRVInternalSessionScope session(*this, id, name);
  if (session.Result() != RESULT_OK) return session.Result();

  const std::string folder = databases_.FolderOf(name);
  const TRVProductKeys marked = MarkedDeletedProducts(folder);
  if (!marked.empty()) {
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    for (const auto& [model, dash] : marked) {
      grid.AddKeyRow(model, dash, true);
      Norv_DebugStr("deleted from Master: " + model + " , " + dash);
    }
    session.User()->DeleteProducts(true, grid);
  }
  DeleteOrphanRows(folder, keep, errors);
  return RESULT_OK;
}

int TRVEngine::DeleteQuotes(const TRVUserID& id, const std::string& name, std::uint8_t flags) {
  TRVUserPtr user;
  if (const int result = GetUser(id, user); result != RESULT_OK) return result;
  if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  if (!IsDatabaseListed(name)) return ERROR_INVALID_DATABASE;
  const auto master = openForms_.GetMasterData();
  if (!master) throw std::runtime_error("The master sheet is not open on the engine.");
  const TRVUserPtr actor = ActorOn(user, name);
  if (SetDatabaseStatus(name, dbsLocked, LockText(user->UserName, "Deleting Products"), actor.get()) != RESULT_OK)
    return ERROR_LOCKING_DATABASE;
  {
    struct TUndo {
      TRVEngine& engine;
      const std::string& name;
      const TRVUser* actor;
      ~TUndo() { engine.SetDatabaseStatus(name, dbsEnabled, {}, actor); }
    } undo{*this, name, actor.get()};

    // What makes the database a database always stays: its versions, its
    // check-outs and its categories.
    std::vector<std::string> keep{kVersionsTable, kCheckoutsTable, kCategoriesTable, kExchangeRatesTable};
    if ((flags & 1) == 0) master->FieldDefs.GetTableNames(keep);
    if ((flags & 4) == 0) keep.insert(keep.end(), {kCompaniesTable, kContactsTable});
    if ((flags & 8) == 0) keep.push_back(kRatesTable);
    DropTablesExcept(databases_.FolderOf(name), keep);
  }
  // A database still open on the engine gets its emptied global tables
  // back at once (addresses and rates requests would otherwise fail until
  // it is opened again); a closed one makes them when it opens.
  if (const auto open = databases_.FindDatabase(name)) {
    TWriteLock lock(open->Lock);
    open->Global.CreateTables();
    open->ReloadCompanies();
    open->ReloadContacts();
  }
  return RESULT_OK;
}

}  // namespace rv
