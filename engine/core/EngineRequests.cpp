// The requests of start-up, log-on and the databases: each handler reads
// its whole payload first (a short or malformed one raises, which the
// dispatcher answers with 3001 and the reader's text, before anything is
// changed), then runs the engine operation and writes the reply.
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include "core/base/LocalTime.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/SessionBodies.h"

namespace rv {

// Handlers that need the engine hold a plain pointer to it, so the engine must outlive their
// registration. Version and server time need no engine object and capture nothing.
void RegisterLogonHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  TRVEngine* e = &engine;

  manager.SetHandler(REQUEST_GETVERSION, [](const TRVUserID&, R& request, R& reply) {
    TGetVersionRequest asked;
    ReadBody(request, asked);
    TGetVersionReply answer{.Selector = asked.Selector, .Version = TRVEngine::GetEngineFileVersion()};
    // The selector is echoed in the reply; only selector 0 also gets the version as text.
    if (answer.Selector == 0) answer.Text = TRVEngine::GetEngineVersionText(answer.Version);
    WriteBody(reply, answer);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_LOGON, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TLogonRequest logon;
    ReadBody(request, logon);
    TLogonReply answer;
    const int result = e->Logon(id, logon.Password, answer.Databases, answer.IsAdministrator);
    // RESULT_USER_LOGGEDON gets the full reply too, and its code is still returned, so the client
    // can tell the two cases apart. Any other result returns without a body.
    if (result != RESULT_OK && result != RESULT_USER_LOGGEDON) return result;
    // Clients get the database names without their file extensions.
    for (std::string& name : answer.Databases) name = Norv_RemoveFileExt(name);
    WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_LOGOFF, [e](const TRVUserID& id, R&, R&) { return e->Logoff(id); });
  manager.SetHandler(REQUEST_GETSERVERTIME, [](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TGetServerTimeReply{.Now = Norv_NowUTC()});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_CHANGEDATABASE, [e](const TRVUserID& id, R& request, R&) -> int {
    TChangeDatabaseRequest change;
    ReadBody(request, change);
    const std::string name = Trim(change.Name);
    // An empty name, which includes one of blanks only, skips the lookup and goes on to
    // ChangeDatabase; any other name must resolve first.
    if (!name.empty() && !e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    return e->ChangeDatabase(id, name);
  });
  manager.SetHandler(REQUEST_CHECKMASTERSYNC, [e](const TRVUserID& id, R&, R&) { return e->CheckMasterSync(id); });
  manager.SetHandler(REQUEST_GETAVAILABLEDBS, [e](const TRVUserID& id, R&, R& reply) {
    TTextsReply answer;
    const int result = e->GetAvailableDatabases(id, answer.Texts);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_CREATEDATABASE, [e](const TRVUserID&, R& request, R&) {
    TCreateDatabaseRequest create;
    ReadBody(request, create);
    return e->CreateDatabase(Trim(create.Name));
  });
  manager.SetHandler(REQUEST_DELETEDATABASE, [e](const TRVUserID&, R& request, R& reply) {
    TDeleteDatabaseRequest deletion;
    ReadBody(request, deletion);
    TTextReply answer;
    const int result = e->DeleteDatabase(Trim(deletion.Name), answer.Text);
    // The text is sent whatever the result, so a failed deletion can carry its message. The reply
    // is emptied first so that this body is all it holds.
    if (!answer.Text.empty()) {
      reply.SetSize(0);
      WriteBody(reply, answer);
    }
    return result;
  });
  manager.SetHandler(REQUEST_OPTIMIZEDATABASE, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TOptimizeDatabaseRequest optimize;
    ReadBody(request, optimize);
    const std::string name = Trim(optimize.Name);
    // The name is resolved before access is checked, so an unknown name answers
    // ERROR_INVALID_DATABASENAME whoever asks. Both tests use the trimmed name that is then
    // optimized.
    if (!e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = e->CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    TTextsReply answer;
    const int result = e->OptimizeDatabase(id, name, answer.Texts);
    // Written for failures as well, so the texts gathered up to then reach the client; only the
    // two refusals above return without a body.
    WriteBody(reply, answer);
    return result;
  });
  // Passes the same two gates as optimizing, name first and then access, before the quotes and
  // flags reach DeleteQuotes. The answer is the result code alone.
  manager.SetHandler(REQUEST_DELETE_QUOTES, [e](const TRVUserID& id, R& request, R&) -> int {
    TDeleteQuotesRequest deletion;
    ReadBody(request, deletion);
    const std::string name = Trim(deletion.Name);
    if (!e->ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    if (const int access = e->CheckNamedDatabase(id, name); access != RESULT_OK) return access;
    return e->DeleteQuotes(id, name, deletion.Flags);
  });
}

}  // namespace rv
