// TdmClient: the administration program's one connection to a server, a
// client port in remote mode whose retries (3035, 3039) happen once, 50 ms
// later, and its connection settings in AdminSettings.Ini.  Every part of
// the program reaches the server through it.
#pragma once

#include "admin/admin_core/AdminSettings.h"
#include "engine/clientport/ClientPort.h"

namespace rv {

// The retry settings of the administration program's port: RetryDelay 50
// and an OnRetry that answers no further retry (and ignores the end of a
// lock, retry number -1).
void ConfigureAdminPort(TRVClientPort& port);

class TdmClient {
public:
  // Loads the connection settings into the port.
  explicit TdmClient(const TAdminSettings& settings);
  // Logs off when the port is still logged on, ignoring any failure.
  ~TdmClient();
  TdmClient(const TdmClient&) = delete;
  TdmClient& operator=(const TdmClient&) = delete;

  TRVClientPort& Port() { return port_; }
  // [Connection] LastUser, HostName and Port into the port's UserName
  // (trimmed), Host and Port.
  void LoadConnectionSettings();
  void SaveConnectionSettings();

private:
  const TAdminSettings& settings_;
  TRVClientPort port_;
};

}  // namespace rv
