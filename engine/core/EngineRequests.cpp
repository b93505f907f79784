// The requests of start-up, log-on and the databases: each handler reads
// its whole payload first (a short or malformed one raises, which the
// dispatcher answers with 3001 and the reader's text, before anything is
// changed), then runs the engine operation and writes the reply.
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"

namespace rv {
namespace {

void ReplyText(TStream& reply, const std::string& text) {
  reply.SetSize(0);
  Norv_WritePackedStr(text, reply);
}

}  // namespace

void RegisterLogonHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  TRVEngine* e = &engine;

  manager.SetHandler(REQUEST_GETVERSION, [](const TRVUserID&, R& request, R& reply) {
    const std::int32_t selector = request.ReadI32();
    const std::uint64_t version = TRVEngine::GetEngineFileVersion();
    if (selector == 1) reply.WriteU64(version);
    if (selector == 0) Norv_WritePackedStr(TRVEngine::GetEngineVersionText(version), reply);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_LOGON, [e](const TRVUserID& id, R& request, R& reply) -> int {
    const std::string password = Norv_ReadPackedStr(request);
    std::vector<std::string> databases;
    bool isAdministrator = false;
    const int result = e->Logon(id, password, databases, isAdministrator);
    if (result != RESULT_OK && result != RESULT_USER_LOGGEDON) return result;
    reply.WriteU8(isAdministrator ? 1 : 0);
    for (std::string& name : databases) name = Norv_RemoveFileExt(name);
    Norv_WritePackedStrings(databases, reply);
    return result;
  });
  manager.SetHandler(REQUEST_LOGOFF, [e](const TRVUserID& id, R&, R&) { return e->Logoff(id); });
  manager.SetHandler(REQUEST_GETSERVERTIME, [](const TRVUserID&, R&, R& reply) {
    reply.WriteDouble(Norv_NowUTC());
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_CHANGEDATABASE, [e](const TRVUserID& id, R& request, R&) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    if (!name.empty() && !e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    return e->ChangeDatabase(id, name);
  });
  manager.SetHandler(REQUEST_CHECKMASTERSYNC, [e](const TRVUserID& id, R&, R&) { return e->CheckMasterSync(id); });
  manager.SetHandler(REQUEST_GETAVAILABLEDBS, [e](const TRVUserID& id, R&, R& reply) {
    std::vector<std::string> list;
    const int result = e->GetAvailableDatabases(id, list);
    if (result == RESULT_OK) Norv_WritePackedStrings(list, reply);
    return result;
  });
  manager.SetHandler(REQUEST_CREATEDATABASE, [e](const TRVUserID&, R& request, R&) {
    return e->CreateDatabase(Trim(Norv_ReadPackedStr(request)));
  });
  manager.SetHandler(REQUEST_DELETEDATABASE, [e](const TRVUserID&, R& request, R& reply) {
    std::string remaining;
    const int result = e->DeleteDatabase(Trim(Norv_ReadPackedStr(request)), remaining);
    if (!remaining.empty()) ReplyText(reply, remaining);
    return result;
  });
  manager.SetHandler(REQUEST_OPTIMIZEDATABASE, [e](const TRVUserID& id, R& request, R& reply) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    if (!e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = e->CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    std::vector<std::string> errors;
    const int result = e->OptimizeDatabase(id, name, errors);
    Norv_WritePackedStrings(errors, reply);
    return result;
  });
  manager.SetHandler(REQUEST_DELETE_QUOTES, [e](const TRVUserID& id, R& request, R&) -> int {
    const std::string name = Trim(Norv_ReadPackedStr(request));
    const std::uint8_t flags = request.ReadU8();
    if (!e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = e->CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    return e->DeleteQuotes(id, name, flags);
  });
}

}  // namespace rv
