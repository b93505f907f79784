/*
 * Builds the client's exception; the numbered message is composed first because std::runtime_error
 * takes its text at construction.
 */
#include "client/ClientError.h"

#include "core/base/TextTrim.h"

namespace rv {

ERVClientError::ERVClientError(std::uint16_t code, const std::string& text, std::uint16_t subCode)
    : std::runtime_error("Error Code: " + std::to_string(code) + " = " + text),
      Code(code),
      SubCode(subCode),
      Text(Trim(text)) {}

}  // namespace rv
