/*
 * Fetches a picture body over HTTP once the switch and the address have passed, so a refused call
 * sends no request. Each refusal and each EHttpFetchError goes through one helper that fills the
 * optional reason and answers nothing.
 */
#include "core/pictures/PictureDownload.h"

#include "core/base/TextTrim.h"
#include "core/http/HttpFetch.h"
#include "platform/text/AsciiCase.h"

namespace rv {

bool IsWebPictureAddress(const std::string& url) {
  const std::string t = Trim(url);
  // substr(0, 7) of a shorter text is just that text, so "ftp" compares unequal without throwing.
  return SameText(std::string_view(t).substr(0, 7), "http://") || SameText(std::string_view(t).substr(0, 8), "https://");
}

std::optional<std::string> TRVPictureDownloader::Fetch(const std::string& url, std::string* error) const {
  const auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!options_.Enabled) return fail("picture downloads are switched off");
  if (!IsWebPictureAddress(url)) return fail("only http and https addresses are fetched");
  THttpFetchOptions fetch;
  fetch.ConnectTimeoutMs = options_.ConnectTimeoutMs;
  fetch.TotalTimeoutMs = options_.TotalTimeoutMs;
  fetch.MaxBytes = static_cast<std::int64_t>(options_.MaxBytes);
  fetch.MaxRedirects = options_.MaxRedirects;
  try {
    return HttpGet(Trim(url), fetch, TProxyInfo{});
  } catch (const EHttpFetchError& e) {
    return fail(e.what());
  }
}

}  // namespace rv
