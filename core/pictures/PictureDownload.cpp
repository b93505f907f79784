#include "core/pictures/PictureDownload.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

struct Body {
  std::string data;
  std::size_t limit = 0;
  bool tooLarge = false;
};

std::size_t Collect(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (body->data.size() + n > body->limit) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->data.append(ptr, n);
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool IsWebPictureAddress(const std::string& url) {
  const std::string t = Trim(url);
  return SameText(std::string_view(t).substr(0, 7), "http://") || SameText(std::string_view(t).substr(0, 8), "https://");
}

std::optional<std::string> TRVPictureDownloader::Fetch(const std::string& url, std::string* error) const {
  const auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!options_.Enabled) return fail("picture downloads are switched off");
  if (!IsWebPictureAddress(url)) return fail("only http and https addresses are fetched");
  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return fail("no HTTP client");
  Body body;
  body.limit = options_.MaxBytes;
  CURL* h = curl.get();
  const std::string address = Trim(url);
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  // The scheme is checked again by the client, for redirects too.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, options_.MaxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.TotalTimeoutMs);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.MaxBytes));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  const CURLcode rc = curl_easy_perform(h);
  if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return fail("the reply is larger than the limit");
  if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) return fail("HTTP status " + std::to_string(status));
  return std::move(body.data);
}

}  // namespace rv
