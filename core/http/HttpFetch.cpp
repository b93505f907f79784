/*
 * Fetches the body of an http or https address with a blocking libcurl transfer. HttpGet checks
 * the address, sets up the handle and runs it; during the run libcurl calls Header, Collect and
 * Progress, which share one TTransfer on HttpGet's stack. A callback stops the transfer through
 * its return value and leaves a flag there saying why. HttpGet reads the flags before libcurl's
 * own result code and turns failures into EHttpFetchError.
 */
#include "core/http/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace rv {
namespace {

// The two pointers are borrowed from HttpGet's parameters and are set before the transfer starts;
// the callbacks dereference them unchecked.
struct TTransfer {
  std::string body;
  std::int64_t limit = 0;
  bool tooLarge = false;
  bool cancelled = false;
  const THttpProgress* progress = nullptr;
  const THttpDebug* debug = nullptr;
  int redirects = 0;
};

// libcurl's header data is not null-terminated, so the length has to be passed along.
std::string TrimLine(const char* ptr, std::size_t n) {
  std::string line(ptr, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

// Reply headers only: the status line of every reply, and where a redirect
// leads.
std::size_t Header(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<TTransfer*>(user);
  const std::size_t n = size * count;
  // Returning the full byte count tells libcurl to go on; any other value would abort the
  // transfer.
  if (!*transfer->debug) return n;
  const std::string line = TrimLine(ptr, n);
  if (line.rfind("HTTP/", 0) == 0) {
    (*transfer->debug)("HTTP Status (5): " + line);
  } else if (line.size() > 9 && (line[0] == 'L' || line[0] == 'l')) {
    // "location:" has 9 characters, and the size test above ensures that something follows.
    // "Location: /new" gives the destination "/new".
    std::string name = line.substr(0, 9);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "location:") {
      std::string dest = line.substr(9);
      dest.erase(0, dest.find_first_not_of(' '));
      (*transfer->debug)("HTTP Redirect: Dest = " + dest + " NumRedirect = " + std::to_string(++transfer->redirects));
    }
  }
  return n;
}

std::size_t Collect(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<TTransfer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never exceeds the limit but may reach it: with a limit of
  // 10 and 8 bytes held, 2 more are taken and 3 are refused.
  if (static_cast<std::int64_t>(transfer->body.size() + n) > transfer->limit) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer
  }
  transfer->body.append(ptr, n);
  return n;
}

// Passes on the download counts, done first, and ignores the upload ones. The total is 0 while
// libcurl does not know the size.
int Progress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<TTransfer*>(user);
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
                    const THttpProgress& progress, const THttpDebug& debug) {
  if (!IsHttpAddress(url)) throw EHttpFetchError("Only http and https addresses are fetched: " + url);
  static std::once_flag once;
  // libcurl's global set-up has to precede the first handle, and call_once keeps concurrent first
  // calls from running it twice.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The owner frees the handle on each of the throws below as well as on success.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw EHttpFetchError("No HTTP client");
  TTransfer transfer;
  transfer.limit = options.MaxBytes;
  transfer.progress = &progress;
  transfer.debug = &debug;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // The address check above sees only the first address; this keeps a redirect from leading to
  // another scheme, such as file.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.MaxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.TotalTimeoutMs);
  // Works only when the server announces a size; Collect enforces the limit on replies that do
  // not.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBytes));
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);  // verbose output would show the proxy's credentials
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  // libcurl calls the progress function only when this is 0.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Without this block libcurl's defaults apply, including the proxy environment variables.
  if (proxy.Enabled) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.Host.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.UserID.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.Password.c_str());
  }
  const CURLcode rc = curl_easy_perform(h);
  if (debug) debug("HTTP Disconnected");
  // The flags go first, since libcurl would report these cases merely as an aborted callback or a
  // write error.
  if (transfer.cancelled) throw EHttpFetchError("The transfer was cancelled");
  if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) throw EHttpFetchError("The reply is larger than the limit");
  if (rc != CURLE_OK) throw EHttpFetchError(curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // To libcurl a 404 is a successful transfer, so the status needs its own test. After redirects
  // it is that of the last reply.
  if (status < 200 || status >= 300) throw EHttpFetchError("HTTP status " + std::to_string(status));
  // A member of a local is not moved implicitly; without std::move the body would be copied.
  return std::move(transfer.body);
}

}  // namespace rv
