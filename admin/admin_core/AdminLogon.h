// The administration program's log-on and log-off as plain steps: the
// dialog's fields into the port, the log-on with its answers to a server
// that cannot be reached (3002), whose engine is stopped (3035: start it
// and log on again) or that refuses administrator rights, and the saved
// connection settings.  What the window does around them (menus, tree,
// caption, the change-report hooks) happens in the window.
#pragma once

#include <string>

namespace rv {

class TdmClient;

struct TAdminLoginFields {
  std::string UserName, Password, HostName, HostPort;
};

// What the log-on asks of the window.
class TAdminLogonPrompts {
public:
  virtual ~TAdminLogonPrompts() = default;
  // The log-on dialog, filled from fields (the password as typed last
  // time); false unless the user pressed OK.
  virtual bool AskLogin(TAdminLoginFields& fields) = 0;
  // An error box with one OK button.
  virtual void ShowError(const std::string& text) = 0;
};

enum class TAdminLogonResult { Cancelled, NotConnected, Refused, LoggedOn };

// The Host Port text as a port: 11000 unless it is a valid integer.
int PortFromText(const std::string& text);
std::string CannotConnectText(const std::string& hostName);
std::string NoAdministratorRightsText(const std::string& userName);

class TAdminLogon {
public:
  TAdminLogon(TdmClient& client, TAdminLogonPrompts& prompts) : client_(client), prompts_(prompts) {}

  // The dialog, the log-on and, on success, the saved settings.  A user
  // without administrator rights is shown the refusal and logged off
  // again (the server would otherwise keep that session until the program
  // ends).  Any other failure raises (ERVServerError) with nothing saved.
  TAdminLogonResult Run();

  // The password the dialog shows next time (never saved anywhere).
  const std::string& LastPassword() const { return password_; }

private:
  bool LogonWithStart(const std::string& password);

  TdmClient& client_;
  TAdminLogonPrompts& prompts_;
  std::string password_;
};

// Sends Logoff when the port is connected or logged on, ignoring any
// failure; whether it was.
bool AdminLogOff(TdmClient& client);

}  // namespace rv
