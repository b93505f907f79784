// Fetching pictures named by web address (product XML imports).  Only http
// and https are fetched, redirects included; every fetch has a connect and
// a total time-out and a size limit, and downloads can be switched off.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace rv {

struct TRVDownloadOptions {
  bool Enabled = true;
  long ConnectTimeoutMs = 10000;
  long TotalTimeoutMs = 30000;
  std::size_t MaxBytes = 20u * 1024 * 1024;
  long MaxRedirects = 3;
};

// True when the address is http:// or https:// (any case).
bool IsWebPictureAddress(const std::string& url);

class TRVPictureDownloader {
public:
  explicit TRVPictureDownloader(TRVDownloadOptions options = {}) : options_(options) {}
  // The body of a successful (2xx) GET, or nothing: downloads off, another
  // scheme, a connection failure or time-out, an error status, or a reply
  // larger than MaxBytes.  error (when given) says why.
  std::optional<std::string> Fetch(const std::string& url, std::string* error = nullptr) const;
  const TRVDownloadOptions& Options() const { return options_; }

private:
  TRVDownloadOptions options_;
};

}  // namespace rv
