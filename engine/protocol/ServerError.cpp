/*
 * Builds the exception that reports a failed request, along with its readable text. One host name
 * is settled first, and both the message and the stored fields use it.
 */
#include "engine/protocol/ServerError.h"

#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"

namespace rv {
namespace {

// The blank test trims a copy only, so a host with any visible character comes back with its own
// spaces intact.
std::string HostOrAddress(const std::string& host, const std::string& address) {
  return Trim(host).empty() ? Trim(address) : host;
}

}  // namespace

std::string ServerErrorMessage(std::uint16_t resultCode, std::uint16_t requestCode, const std::string& host,
                               const std::string& userName, const std::string& errorText) {
  return "Error: " + RequestCodeToStr(resultCode) + "\r\n" + "RequestCode: " + RequestCodeToStr(requestCode) +
         "\r\n" + "Host: " + host + "   User: " + userName + "\r\n" + errorText;
}

// The base class is initialised before the members, so the message cannot read Host and the choice
// is made twice.
ERVServerError::ERVServerError(std::uint16_t resultCode, std::uint16_t requestCode, const std::string& host,
                               const std::string& address, const std::string& userName,
                               const std::string& errorText)
    : std::runtime_error(
          ServerErrorMessage(resultCode, requestCode, HostOrAddress(host, address), userName, errorText)),
      ResultCode(resultCode),
      RequestCode(requestCode),
      Host(HostOrAddress(host, address)),
      UserName(userName),
      ErrorText(errorText) {}

}  // namespace rv
