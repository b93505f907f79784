// HTTP GET for the system (update files, pictures): http and https only (redirects too,
// at most MaxRedirects), connect and total time-outs, a size limit, an
// optional proxy with basic authentication, certificates checked, and a
// progress call-back that can cancel the transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace rv {

struct TProxyInfo {
  bool Enabled = false;
  std::string Host;
  int Port = 0;
  std::string UserID;
  std::string Password;  // a secret: never logged or traced
  // Fired by Assign once the five values are copied.
  std::function<void()> OnChange;

  void Assign(const TProxyInfo& other) {
    Enabled = other.Enabled;
    Host = other.Host;
    Port = other.Port;
    UserID = other.UserID;
    Password = other.Password;
    if (OnChange) OnChange();
  }
};

struct THttpFetchOptions {
  long ConnectTimeoutMs = 15000;
  long TotalTimeoutMs = 600000;
  std::int64_t MaxBytes = std::int64_t{1} << 30;
  long MaxRedirects = 3;
};

class EHttpFetchError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Called with the bytes received and the expected count (0 when unknown);
// answering false cancels the transfer.
using THttpProgress = std::function<bool(std::int64_t done, std::int64_t total)>;
// Receives the client's debug lines: every reply's status line
// ("HTTP Status (5): HTTP/1.1 200 OK"), each redirect ("HTTP Redirect:
// Dest = <address> NumRedirect = <n>") and "HTTP Disconnected" at the end.
// Request headers, which carry the proxy's credentials, never reach it.
using THttpDebug = std::function<void(const std::string& line)>;

// The body of a successful (2xx) GET.  Raises EHttpFetchError with the
// reason for another scheme, a connection failure or time-out, an error
// status, a body over the limit or a cancelled transfer.
std::string HttpGet(const std::string& url, const THttpFetchOptions& options, const TProxyInfo& proxy,
                    const THttpProgress& progress = {}, const THttpDebug& debug = {});

}  // namespace rv
