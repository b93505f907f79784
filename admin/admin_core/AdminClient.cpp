#include "admin/admin_core/AdminClient.h"



namespace rv {

void ConfigureAdminPort(TRVClientPort& port) {
  port.RetryDelay = 50;
  port.OnRetry = [](TRVBaseClientPort&, int, int, const std::string&, int retryNumber, bool& retryAgain) {
    if (retryNumber < 0) return;  // the lock has gone: nothing to decide
    retryAgain = false;
  };
}

TdmClient::TdmClient(const TAdminSettings& settings) : settings_(settings) {
  ConfigureAdminPort(port_);
  LoadConnectionSettings();
}

TdmClient::~TdmClient() {
  if (!port_.LoggedOn()) return;
  try {
    port_.Logoff();
  } catch (const std::exception&) {
    // The program is ending; the server forgets the session on its own.
  }
}

void TdmClient::LoadConnectionSettings() {
  const TAdminConnection connection = settings_.LoadConnection();
  port_.SetUserName(connection.LastUser);
  port_.Host = connection.HostName;
  port_.Port = connection.Port;
}

void TdmClient::SaveConnectionSettings() {
  settings_.SaveConnection({port_.UserName(), port_.Host, port_.Port});
}

}  // namespace rv
