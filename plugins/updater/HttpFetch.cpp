/*
 * Fetches one http or https address into memory with libcurl and throws EHttpFetchError when that
 * fails. HttpGet keeps a TTransfer on its stack and gives its address to both callbacks: Collect
 * gathers the body, Progress asks the caller whether to go on. Each callback notes in the
 * TTransfer why it stopped, and HttpGet reads those notes before curl's own result.
 */
#include "plugins/updater/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace rv {
namespace {

struct TTransfer {
  std::string body;
  std::int64_t limit = 0;
  bool tooLarge = false;
  bool cancelled = false;
  const THttpProgress* progress = nullptr;
};

std::size_t Collect(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<TTransfer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never grows past the limit. With a limit of 10 and 8
  // bytes held, 2 more are taken and 3 more are refused.
  if (static_cast<std::int64_t>(transfer->body.size() + n) > transfer->limit) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer
  }
  transfer->body.append(ptr, n);
  return n;
}

int Progress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<TTransfer*>(user);
  // An unset callback tests false and is not called, so the transfer simply runs on. curl passes a
  // total of 0 while the size is unknown.
  if (*transfer->progress && !(*transfer->progress)(done, total)) {
    transfer->cancelled = true;
    return 1;  // non-zero aborts the transfer
  }
  return 0;
}

bool IsHttpAddress(const std::string& url) {
  const auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

std::string HttpGet(const std::string& url, const THttpFetchOptions& options, const TProxyInfo& proxy,
                    const THttpProgress& progress) {
  if (!IsHttpAddress(url)) throw EHttpFetchError("Only http and https addresses are fetched: " + url);
  static std::once_flag once;
  // Global setup must happen once per process, even when several threads make their first fetch
  // together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Frees the handle on each of the throws below as well as on success.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw EHttpFetchError("No HTTP client");
  TTransfer transfer;
  transfer.limit = options.MaxBytes;
  transfer.progress = &progress;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed, so the limit on schemes has to cover their targets too.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.MaxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.TotalTimeoutMs);
  // Refuses a reply whose announced length is too large before its body arrives; Collect catches
  // those that announce none.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBytes));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);  // verbose output would show the proxy's credentials
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  if (proxy.Enabled) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.Host.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.UserID.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.Password.c_str());
  }
  const CURLcode rc = curl_easy_perform(h);
  // The flags come first because curl reports these stops as a generic callback abort or write
  // error, which would hide the reason.
  if (transfer.cancelled) throw EHttpFetchError("The transfer was cancelled");
  if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) throw EHttpFetchError("The reply is larger than the limit");
  if (rc != CURLE_OK) throw EHttpFetchError(curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // A 404 still ends with CURLE_OK, so the status needs its own check.
  if (status < 200 || status >= 300) throw EHttpFetchError("HTTP status " + std::to_string(status));
  return std::move(transfer.body);
}

}  // namespace rv
