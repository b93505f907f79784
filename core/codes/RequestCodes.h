// The request, result and error codes of the request protocol and their
// names, generated from RequestCodes.def and ReplyCodes.def.  A code is a
// 16-bit number; on the wire a request travels in 12 bits (the header puts
// $F000 plus the extended header's length into the same field), so
// everything that names a code looks at its low 12 bits only.
//
// This library sits below both the data model and the protocol, so that
// either can name a code without the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

#define RV_REQUEST(Code, Name, Lock, Right, Host, Reads, Handler) constexpr std::uint16_t Name = Code;
#include "core/codes/RequestCodes.def"
#define RV_REPLY(Code, Name) constexpr std::uint16_t Name = Code;
#include "core/codes/ReplyCodes.def"

// Answered by every operation the abstract data interface leaves open; it has
// no name of its own and is named as an unknown result.
constexpr std::uint16_t RESULT_NOT_IMPLEMENTED = 2006;

// "<decimal code> - <name>"; the name comes from the low 12 bits, an unknown
// code is named by its thousand: "Unknown Request", "Unknown Result",
// "Unknown Error" or "Unknown Constant".
std::string RequestCodeToStr(std::uint16_t code);
// The bare name of a code (its low 12 bits), empty when it has none.
std::string_view RequestCodeName(std::uint16_t code);

// True for 2000-3999: the engine answered (success or error).
constexpr bool IsReplyCode(std::int32_t code) { return code / 2000 == 1; }
// True for 2000-2999: the engine answered with success.
constexpr bool IsResultCode(std::int32_t code) { return code / 1000 == 2; }

}  // namespace rv
