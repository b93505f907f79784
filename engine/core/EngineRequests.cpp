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
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/users/AccessCheck.h"

namespace rv {

void TRVEngine::RegisterHandlers(TRVSystemManager& manager) {
  using R = TStream;
  manager.SetAccessCheck(MakeAccessCheck(Users, UserDefs));
  manager.SetUserTouch([this](const TRVUserID& id) {
    if (const TRVUserPtr user = Users.FindUser(id, id.Origin())) user->LastAccess = Users.Clock();
  });

  manager.SetHandler(REQUEST_GETVERSION, [](const TRVUserID&, R& request, R& reply) {
    TGetVersionRequest asked;
    ReadBody(request, asked);
    TGetVersionReply answer{.Selector = asked.Selector, .Version = GetEngineFileVersion()};
    if (answer.Selector == 0) answer.Text = GetEngineVersionText(answer.Version);
    WriteBody(reply, answer);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_LOGON, [this](const TRVUserID& id, R& request, R& reply) -> int {
    TLogonRequest logon;
    ReadBody(request, logon);
    TLogonReply answer;
    const int result = Logon(id, logon.Password, answer.Databases, answer.IsAdministrator);
    if (result != RESULT_OK && result != RESULT_USER_LOGGEDON) return result;
    for (std::string& name : answer.Databases) name = Norv_RemoveFileExt(name);
    WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_LOGOFF, [this](const TRVUserID& id, R&, R&) { return Logoff(id); });
  manager.SetHandler(REQUEST_GETSERVERTIME, [](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TGetServerTimeReply{.Now = Norv_NowUTC()});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_CHANGEDATABASE, [this](const TRVUserID& id, R& request, R&) -> int {
    TChangeDatabaseRequest change;
    ReadBody(request, change);
    const std::string name = Trim(change.Name);
    if (!name.empty() && !ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    return ChangeDatabase(id, name);
  });
  manager.SetHandler(REQUEST_CHECKMASTERSYNC, [this](const TRVUserID& id, R&, R&) { return CheckMasterSync(id); });
  manager.SetHandler(REQUEST_GETAVAILABLEDBS, [this](const TRVUserID& id, R&, R& reply) {
    TTextsReply answer;
    const int result = GetAvailableDatabases(id, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_CREATEDATABASE, [this](const TRVUserID&, R& request, R&) {
    TCreateDatabaseRequest create;
    ReadBody(request, create);
    return CreateDatabase(Trim(create.Name));
  });
  manager.SetHandler(REQUEST_DELETEDATABASE, [this](const TRVUserID&, R& request, R& reply) {
    TDeleteDatabaseRequest deletion;
    ReadBody(request, deletion);
    TTextReply answer;
    const int result = DeleteDatabase(Trim(deletion.Name), answer.Text);
    if (!answer.Text.empty()) {
      reply.SetSize(0);
      WriteBody(reply, answer);
    }
    return result;
  });
  manager.SetHandler(REQUEST_OPTIMIZEDATABASE, [this](const TRVUserID& id, R& request, R& reply) -> int {
    TOptimizeDatabaseRequest optimize;
    ReadBody(request, optimize);
    const std::string name = Trim(optimize.Name);
    if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    TTextsReply answer;
    const int result = OptimizeDatabase(id, name, answer.Texts);
    WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_DELETE_QUOTES, [this](const TRVUserID& id, R& request, R&) -> int {
    TDeleteQuotesRequest deletion;
    ReadBody(request, deletion);
    const std::string name = Trim(deletion.Name);
    if (!ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    return DeleteQuotes(id, name, deletion.Flags);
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
