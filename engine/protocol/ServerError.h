// ERVServerError: a request that failed, as the client receives it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rv {

class ERVServerError : public std::runtime_error {
public:
  // host: the port's Host; when it holds only blanks the address (trimmed)
  // stands in its place.
  ERVServerError(std::uint16_t resultCode, std::uint16_t requestCode, const std::string& host,
                 const std::string& address, const std::string& userName, const std::string& errorText);

  std::uint16_t ResultCode;
  std::uint16_t RequestCode;
  std::string Host;
  std::string UserName;
  std::string ErrorText;
};

// The message of the error:
//   "Error: <result>\r\nRequestCode: <request>\r\nHost: <host>   User: <user>\r\n<text>"
std::string ServerErrorMessage(std::uint16_t resultCode, std::uint16_t requestCode, const std::string& host,
                               const std::string& userName, const std::string& errorText);

}  // namespace rv
