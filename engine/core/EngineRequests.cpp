// The requests of start-up, log-on and the databases: each handler reads
// its whole payload first (a short or malformed one raises, which the
// dispatcher answers with 3001 and the reader's text, before anything is
// changed), then runs the engine operation and writes the reply.
#include "engine/core/Engine.h"
#include "engine/core/EngineBriefcase.h"
#include "engine/core/EngineExport.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineImport.h"
#include "engine/core/EngineLists.h"
#include "engine/core/EngineMaintenance.h"
#include "engine/core/EngineMerge.h"
#include "engine/core/EngineProducts.h"

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "engine/users/AccessCheck.h"

namespace rv {
namespace {

void ReplyText(TStream& reply, const std::string& text) {
  reply.SetSize(0);
  Norv_WritePackedStr(text, reply);
}

}  // namespace

void TRVEngine::RegisterHandlers(TRVSystemManager& manager) {
  using R = TStream;
  manager.SetAccessCheck(MakeAccessCheck(Users, UserDefs));
  manager.SetUserTouch([this](const TRVUserID& id) {
    if (const TRVUserPtr user = Users.FindUser(id, id.Origin())) user->LastAccess = Users.Clock();
  });

  manager.SetHandler(REQUEST_GETVERSION, [](const TRVUserID&, R& request, R& reply) {
    const std::int32_t selector = request.ReadI32();
    const std::uint64_t version = GetEngineFileVersion();
    if (selector == 1) reply.WriteU64(version);
    if (selector == 0) Norv_WritePackedStr(GetEngineVersionText(version), reply);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_LOGON, [this](const TRVUserID& id, R& request, R& reply) -> int {
    const std::string password = Norv_ReadPackedStr(request);
    std::vector<std::string> databases;
    bool isAdministrator = false;
    const int result = Logon(id, password, databases, isAdministrator);
    if (result != RESULT_OK && result != RESULT_USER_LOGGEDON) return result;
    reply.WriteU8(isAdministrator ? 1 : 0);
    for (std::string& name : databases) name = Norv_RemoveFileExt(name);
    Norv_WritePackedStrings(databases, reply);
    return result;
  });
  manager.SetHandler(REQUEST_LOGOFF, [this](const TRVUserID& id, R&, R&) { return Logoff(id); });
  manager.SetHandler(REQUEST_GETSERVERTIME, [](const TRVUserID&, R&, R& reply) {
    reply.WriteDouble(Norv_NowUTC());
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_CHANGEDATABASE, [this](const TRVUserID& id, R& request, R&) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    if (!name.empty() && !ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    return ChangeDatabase(id, name);
  });
  manager.SetHandler(REQUEST_CHECKMASTERSYNC, [this](const TRVUserID& id, R&, R&) { return CheckMasterSync(id); });
  manager.SetHandler(REQUEST_GETAVAILABLEDBS, [this](const TRVUserID& id, R&, R& reply) {
    std::vector<std::string> list;
    const int result = GetAvailableDatabases(id, list);
    if (result == RESULT_OK) Norv_WritePackedStrings(list, reply);
    return result;
  });
  manager.SetHandler(REQUEST_CREATEDATABASE, [this](const TRVUserID&, R& request, R&) {
    return CreateDatabase(Trim(Norv_ReadPackedStr(request)));
  });
  manager.SetHandler(REQUEST_DELETEDATABASE, [this](const TRVUserID&, R& request, R& reply) {
    std::string remaining;
    const int result = DeleteDatabase(Trim(Norv_ReadPackedStr(request)), remaining);
    if (!remaining.empty()) ReplyText(reply, remaining);
    return result;
  });
  manager.SetHandler(REQUEST_OPTIMIZEDATABASE, [this](const TRVUserID& id, R& request, R& reply) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    std::vector<std::string> errors;
    const int result = OptimizeDatabase(id, name, errors);
    Norv_WritePackedStrings(errors, reply);
    return result;
  });
  manager.SetHandler(REQUEST_DELETE_QUOTES, [this](const TRVUserID& id, R& request, R&) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    const std::uint8_t flags = request.ReadU8();
    if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    return DeleteQuotes(id, name, flags);
  });
  RegisterProductHandlers(*this, manager);
  RegisterListHandlers(*this, manager);
  RegisterFileHandlers(*this, manager);
  RegisterMaintenanceHandlers(*this, manager);
  RegisterExportHandlers(*this, manager);
  RegisterImportHandlers(*this, manager);
  RegisterSheetHandlers(manager);
  RegisterStatusHandlers(manager);
  RegisterVariablesHandlers(manager);
  RegisterStateHandlers(manager);
  RegisterSheetRequestHandlers(manager);
  RegisterUserDefHandlers(manager);
  RegisterQueryHandlers(manager);
  RegisterMergeHandlers(*this, manager);
  RegisterBriefcaseHandlers(*this, manager);
}

}  // namespace rv
