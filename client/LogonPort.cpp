/*
 * Carries the log-on's requests to the port of a session that it refers to but does not own, so
 * the session has to outlive it. UseServer or UseLinkedEngine chooses where the requests go, and
 * the calls after that use the choice. Requests that answer with a result code have it turned into
 * an exception by RequireOk.
 */
#include "client/LogonPort.h"

#include <filesystem>
#include <stdexcept>

#include "client/ClientSession.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/AdminClientPort.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// A reply that is a success code but not the one asked for (2009: the user
// exists) still fails the step.
void RequireOk(int result, const char* what) {
  // The step's name leads the error, as in "Adding the user: result 2009".
  if (result != RESULT_OK) throw std::runtime_error(std::string(what) + ": result " + std::to_string(result));
}

}  // namespace

bool TClientSessionLogonPort::IsRemote() const { return session_.Port.IsRemote(); }

std::string TClientSessionLogonPort::Host() const { return session_.Port.Host; }

void TClientSessionLogonPort::UseServer(const std::string& host, int port) {
  session_.Port.Host = host;
  // Zero and negative ports both become 11000.
  session_.Port.Port = port > 0 ? port : kDefaultHostPort;
  session_.Port.SetIsRemote(true);
}

void TClientSessionLogonPort::UseLinkedEngine() { session_.UseLinkedEngine(); }

void TClientSessionLogonPort::RetrieveUserDefList(TRVUserDefList& users) {
  RequireOk(session_.Port.RetrieveUserDefList(users), "The users list");
}

void TClientSessionLogonPort::Logon(const std::string& userName, const std::string& password) {
  // The port's Logon takes only the password, so the user name has to be set first.
  session_.Port.SetUserName(userName);
  bool administrator = false;
  session_.Port.Logon(password, administrator);
}

void TClientSessionLogonPort::Logoff() noexcept {
  // No session to end: a refused log-on leaves none on the server.
  if (!session_.Port.LoggedOn()) return;
  // The method is noexcept, so an exception leaving it would end the program.
  try {
    session_.Port.Logoff();
  } catch (const std::exception&) {
    // Logging off after a failure: the session is gone either way.
  }
}

void TClientSessionLogonPort::AddNewUser(const TNewUserDetails& user, bool administrator) {
  RequireOk(session_.Port.AddNewUser(user.Name, user.Password, administrator, false, user.FullName, user.Company,
                                     user.Phone, user.Email),
            "Adding the user");
}

void TClientSessionLogonPort::RetrieveUserInfo(TRVUserDef& user) {
  RequireOk(session_.Port.RetrieveUserInfo(user), "The user's information");
}

void TClientSessionLogonPort::FileSync(bool allowUpload, std::vector<std::string>& downloaded,
                                       const std::function<void(const std::string& file)>& progress) {
  // Cuts a path such as "forms/a.dat" down to "a.dat". An empty progress is allowed and skipped,
  // since calling it would throw. It is held by reference, which is enough while FileSync runs.
  auto report = [&progress](int, int, bool&, const std::string& text) {
    if (progress) progress(std::filesystem::path(text).filename().string());
  };
  session_.Port.FileSync(allowUpload, &downloaded, report, report);
}

TDateTime TClientSessionLogonPort::ServerTime() { return session_.Port.GetServerTime(); }

void TClientSessionLogonPort::SetClientVersion(std::int64_t version) { session_.Port.ClientEXEVersion = version; }

}  // namespace rv
