/*
 * Takes one log-on attempt from the dialog to a settled session, and logs off again. Run copies
 * the dialog's fields into the shared port and leaves the request to LogonWithStart, which deals
 * with a stopped engine; what still fails comes back to Run. Settings are saved last, so a failed
 * or refused attempt leaves the file as it was, though the port keeps the typed values.
 */
#include "admin/admin_core/AdminLogon.h"

#include <charconv>

#include "admin/admin_core/AdminClient.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/ServerError.h"

namespace rv {

int PortFromText(const std::string& text) {
  int port = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading blanks and stops at the first foreign character, so the end must
  // be reached: "8080" gives 8080, while "80a", " 80" and a number too big for int give 11000.
  const auto [last, error] = std::from_chars(text.data(), end, port);
  return error == std::errc() && last == end && !text.empty() ? port : 11000;
}

std::string CannotConnectText(const std::string& hostName) {
  return "Cannot connect to server on " + hostName + "\r\n\r\nCheck to see if it is running.";
}

std::string NoAdministratorRightsText(const std::string& userName) {
  return userName + " does not have the" + " necessary Administration rights to login to the server.";
}

TAdminLogonResult TAdminLogon::Run() {
  TRVClientPort& port = client_.Port();
  TAdminLoginFields fields{port.UserName(), password_, port.Host, std::to_string(port.Port)};
  if (!prompts_.AskLogin(fields)) return TAdminLogonResult::Cancelled;
  // Kept before the attempt, so that the dialog after a failure already holds it.
  password_ = fields.Password;
  port.SetUserName(fields.UserName);
  port.Host = fields.HostName;
  port.Port = PortFromText(fields.HostPort);

  bool administrator = false;
  try {
    administrator = LogonWithStart(fields.Password);
  } catch (const ERVServerError& e) {
    if (e.ResultCode != ERROR_REMOTECONNECT) throw;
    prompts_.ShowError(CannotConnectText(fields.HostName));
    return TAdminLogonResult::NotConnected;
  }
  if (!administrator) {
    prompts_.ShowError(NoAdministratorRightsText(fields.UserName));
    AdminLogOff(client_);
    return TAdminLogonResult::Refused;
  }
  client_.SaveConnectionSettings();
  return TAdminLogonResult::LoggedOn;
}

bool TAdminLogon::LogonWithStart(const std::string& password) {
  TRVClientPort& port = client_.Port();
  bool administrator = false;
  try {
    port.Logon(password, administrator, nullptr);
  } catch (const ERVServerError& e) {
    if (e.ResultCode != ERROR_SYSTEM_SUSPENDED) throw;
    // The engine is stopped: an administrator starts it and logs on.
    port.StartSystem();
    // A failure here is not retried but passes to Run, where an unreachable server still becomes a
    // message.
    port.Logon(password, administrator, nullptr);
  }
  return administrator;
}

bool AdminLogOff(TdmClient& client) {
  TRVClientPort& port = client.Port();
  // A port in local mode has no connection but may hold a session.
  if (!port.Connected() && !port.LoggedOn()) return false;
  try {
    port.Logoff();
  } catch (const std::exception&) {
    // The session ends with the connection anyway.
  }
  // Also reached when the request failed.
  return true;
}

}  // namespace rv
