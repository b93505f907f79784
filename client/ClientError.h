// ERVClientError: the exception of the client's own errors.  Code is a
// result code of the request protocol or one of the client's; SubCode tells
// the handler what to do (kSubCodeSheetDeleted: the sheet asked for was
// deleted on the server).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rv {

inline constexpr std::uint16_t kSubCodeSheetDeleted = 5001;

class ERVClientError : public std::runtime_error {
public:
  // The message is "Error Code: <code> = <text>" with the text as given;
  // Text holds it trimmed.
  ERVClientError(std::uint16_t code, const std::string& text, std::uint16_t subCode = 0);

  std::uint16_t Code;
  std::uint16_t SubCode;
  std::string Text;
};

}  // namespace rv
